// TkxCustomDBGrid: the frame. A WM_PAINT becomes one composed picture
// (background, cells, pad column, lines, focus rectangle, footer) drawn off
// screen and copied to the window once: in the alternate mode into a memory
// device context that WMPaint copies, in the bitmap-canvas mode into the
// paint bitmap that EndPainting copies. The background is never erased and
// cells outside the repaint rectangle are skipped.
#include "grid/kxdbigrd.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/classes/publishing.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/region.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not count: columns 0 to
// 10 and 10 to 20 stay apart. A rectangle of zero width strictly inside the other one still counts
// as intersecting.
bool Intersecting(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Asks the window itself for its client area, where Paint also uses the grid's own GetClientRect
// for some steps. The handle is tested first, so a grid without a window yields an all-zero
// rectangle and no window is created just to measure it.
TRect WindowClient(TWinControl* Control) {
    TRect r{};
    if (Control->HandleAllocated()) ::velmora::GetClientRect(Control->GetHandle(), r);
    return r;
}

// LineTo leaves out its end point, so a line from x 0 to x 10 covers pixels 0 to 9. The colour
// stays set in the pen afterwards, and callers that go on drawing must set their own.
void Line(TCanvas* C, TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->GetPen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

} // namespace

// ---- line colours

void TkxGridLineColors::Changed() {
    // FGrid may be null, in which case a colour change is simply stored. The setters below do not
    // compare old and new values, so setting the same colour again also repaints the grid.
    if (FGrid) FGrid->Invalidate();
}
void TkxGridLineColors::SetDataColor(TColor Value) {
    FDataColor = Value;
    Changed();
}
void TkxGridLineColors::SetHighlightColor(TColor Value) {
    FHighlightColor = Value;
    Changed();
}
void TkxGridLineColors::SetShadowColor(TColor Value) {
    FShadowColor = Value;
    Changed();
}
void TkxGridLineColors::SetFixedColor(TColor Value) {
    FFixedColor = Value;
    Changed();
}
void TkxGridLineColors::SetGroupingColor(TColor Value) {
    FGroupingColor = Value;
    Changed();
}

// Copies the fields directly instead of going through the setters, so five colours cost one
// repaint request. A source of another type, or a null one, fails the cast and is left to the base
// class.
void TkxGridLineColors::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxGridLineColors*>(Source)) {
        FDataColor = s->FDataColor;
        FHighlightColor = s->FHighlightColor;
        FShadowColor = s->FShadowColor;
        FFixedColor = s->FFixedColor;
        FGroupingColor = s->FGroupingColor;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TkxGridLineColors) {
    using Self = TkxGridLineColors;
    r.Property(u"DataColor", &Self::GetDataColor, &Self::SetDataColor).Type(TypeInfoColor()).Default(clSilver);
    r.Property(u"HighlightColor", &Self::GetHighlightColor, &Self::SetHighlightColor)
        .Type(TypeInfoColor())
        .Default(clBtnHighlight);
    r.Property(u"ShadowColor", &Self::GetShadowColor, &Self::SetShadowColor).Type(TypeInfoColor()).Default(clBtnShadow);
    r.Property(u"FixedColor", &Self::GetFixedColor, &Self::SetFixedColor).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"GroupingColor", &Self::GetGroupingColor, &Self::SetGroupingColor)
        .Type(TypeInfoColor())
        .Default(clBlack);
}

// ---- properties and small services

void TkxCustomDBGrid::SetPaintOptions(TkxGridPaintOptions* Value) {
    // The values are copied one by one through the setters and FPaintOptions stays the same
    // object, so the caller keeps its own options object. A null argument changes nothing.
    if (!Value) return;
    FPaintOptions->SetAlternatingRowRegions(Value->GetAlternatingRowRegions());
    FPaintOptions->SetAlternatingRowColor(Value->GetAlternatingRowColor());
    FPaintOptions->SetActiveRecordColor(Value->GetActiveRecordColor());
    FPaintOptions->SetBackgroundOptions(Value->GetBackgroundOptions());
    FPaintOptions->SetBackgroundDrawStyle(Value->GetBackgroundDrawStyle());
    FPaintOptions->SetBackgroundBitmap(Value->GetBackgroundBitmap());
    FPaintOptions->SetFastRecordScrolling(Value->GetFastRecordScrolling());
}

void TkxCustomDBGrid::SetLineColors(TkxGridLineColors* Value) { FLineColors->Assign(Value); }

void TkxCustomDBGrid::SetTitleImageList(TCustomImageList* Value) {
    // Leaving early for the same list keeps the free notification from being dropped and
    // registered again for nothing. For a different list, the grid must be taken off the old one
    // while FTitleImageList still points to it.
    if (Value == FTitleImageList) return;
    if (FTitleImageList) FTitleImageList->RemoveFreeNotification(this);
    FTitleImageList = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

TCustomImageList* TkxCustomDBGrid::EffectiveTitleImageList() {
    if (FTitleImageList) return FTitleImageList;
    return kxGetDefaultTitleImages();
}

// Chooses the target for the drawing code, and the order matters: a title captured for dragging
// comes before both paint modes. In the bitmap-canvas mode the result is the canvas Paint stored
// after sizing the bitmap, so drawing methods ask for it anew instead of keeping it between
// frames.
TCanvas* TkxCustomDBGrid::GetCanvas() {
    if (UseDragCanvas && CaptureTitleBitmap) return CaptureTitleBitmap->GetCanvas();
    if (UseAlternateBuffering()) return TCustomControl::GetCanvas();
    return FPaintCanvas;
}

Boolean TkxCustomDBGrid::UseAlternateBuffering() {
    // A paint copy uses the paint bitmap whatever the other settings say, even right to left.
    // WMPaint relies on this: its csPaintCopy branch is reached because this test comes first.
    if (FControlState.Contains(csPaintCopy)) return false;
    return AlternatePaintBuffering || UseRightToLeftAlignment() ||
           (kxInternational && kxInternational->GetGridPaintStyle() == gpsDynamicDeviceContext);
}

// Calls nest through FUpdateCount, and redrawing is switched off by the outermost one: two
// BeginUpdate and two EndUpdate calls take the count through 1, 2, 1, 0 and send WM_SETREDRAW at
// the first and last step. A grid that is not showing is neither counted nor switched.
void TkxCustomDBGrid::BeginUpdate() {
    if (!HandleAllocated() || !GetShowing()) return;
    if (FUpdateCount == 0) SendMessage(GetHandle(), WM_SETREDRAW, 0, 0);
    ++FUpdateCount;
}

void TkxCustomDBGrid::EndUpdate(Boolean Repaint) {
    if (!HandleAllocated() || !GetShowing()) return;
    // The count stops at zero, so an EndUpdate without a partner still turns redrawing on.
    // Switching WM_SETREDRAW back on does not repaint what changed in the meantime, hence the
    // Invalidate when the caller wants it.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0) {
        SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        if (Repaint) Invalidate();
    }
}

// Works beside FUpdateCount, not through it: passing false turns redrawing on even while a
// BeginUpdate is still open.
void TkxCustomDBGrid::SetUpdateState(Boolean Updating) {
    if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
}

void TkxCustomDBGrid::InvalidateCurrentRow() {
    for (Integer c = 0; c < GetColCount(); ++c) InvalidateCell(c, GetRow());
}

// The border colour of the style's fixed cell wins when the title is themed and the style really
// supplies one. A failed lookup or clNone falls back to the colour set in FLineColors.
TColor TkxCustomDBGrid::GetFixedLineColor() {
    TColor c = FLineColors->GetFixedColor();
    if (UseThemesInTitle()) {
        TCustomStyleServices* style = StyleServices();
        TColor border = clNone;
        if (style->GetElementColor(style->GetElementDetails(tgFixedCellNormal), ecBorderColor, border) &&
            border != clNone)
            c = border;
    }
    return c;
}

// Mirrors the x axis by a negative window extent. With a client 200 wide, the origin is 200 and
// the extent -200, so logical x 0 lands on pixel 200 and x 150 on pixel 50. Passing false restores
// a one-to-one mapping, which must be done before code that expects plain coordinates uses the
// same device context.
void TkxCustomDBGrid::ChangeOrientation(Boolean RightToLeft) {
    HDC dc = GetCanvas()->GetHandle();
    const TRect client = WindowClient(this);
    SetMapMode(dc, MM_ANISOTROPIC);
    if (RightToLeft) {
        SetWindowOrgEx(dc, client.Right, 0, nullptr);
        SetWindowExtEx(dc, -client.Right, client.Bottom, nullptr);
    } else {
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, client.Right, client.Bottom, nullptr);
    }
    SetViewportExtEx(dc, client.Right, client.Bottom, nullptr);
}

// The global setting overrides the grid's own pad style unless it is UseGridSettings, which also
// applies when kxInternational is null. All flags start false, so pcsPlain and PadNone both mean
// no padding, and PadBottom raises the bottom flag alone.
void TkxCustomDBGrid::GetPadFlags(Boolean& PadDataFlag, Boolean& PadBottomFlag, Boolean& PadTitleFlag) {
    PadDataFlag = PadBottomFlag = PadTitleFlag = false;
    switch (kxInternational ? kxInternational->GetCompatibilty()->GetGlobalGridPadColumnStyle() : UseGridSettings) {
    case UseGridSettings:
        if (FPadColumnStyle == pcsPadHeader) PadTitleFlag = true;
        else if (FPadColumnStyle == pcsPadHeaderAndData) PadDataFlag = PadBottomFlag = PadTitleFlag = true;
        break;
    case PadBottom: PadBottomFlag = true; break;
    case PadAll: PadDataFlag = PadBottomFlag = PadTitleFlag = true; break;
    case PadNone: break;
    }
}

void TkxCustomDBGrid::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
    if (IsDpiChange) {
        TCustomGrid::ChangeScale(M, D, IsDpiChange);
        return;
    }
    // An ordinary rescale runs with FUpdateFields off, while a DPI change leaves the flag alone.
    // The flag is set to true on both ways out, so an exception from the base class cannot leave
    // it off.
    FUpdateFields = false;
    try {
        TCustomGrid::ChangeScale(M, D, IsDpiChange);
    } catch (...) {
        FUpdateFields = true;
        throw;
    }
    FUpdateFields = true;
}

// ---- the paint message

void TkxCustomDBGrid::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

void TkxCustomDBGrid::WMPaint(TWMPaint& Message) {
    TRect update{};
    // The update rectangle must be read before BeginPaint, which validates the window's region;
    // asked for afterwards it would come back empty.
    if (HandleAllocated()) GetUpdateRect(GetHandle(), &update, false);
    UpdateRect = update;
    if (UseAlternateBuffering()) {
        const TRect client = WindowClient(this);
        TRect clip = client;
        // An empty update rectangle (a paint not asked for by the window's
        // region) stands for the whole clip rectangle.
        if (UpdateRect.IsEmpty()) UpdateRect = clip;
        // The line above the first invalid row belongs to the row above.
        if (HaveAnyRowLines()) UpdateRect.Top -= 1;
        clip.Right = std::min(clip.Right, client.Right);
        UpdateRect.Bottom = std::min(UpdateRect.Bottom, client.Bottom);
        // A device context that came with the message belongs to the sender, so the frame is drawn
        // straight into it. No memory bitmap is made, and neither BeginPaint nor the final copy
        // runs here.
        if (Message.DC()) {
            VELMORA_INHERITED_MESSAGE(Message);
            return;
        }
        // The bitmap is made compatible with the screen because a new memory device context holds
        // a monochrome bitmap and would give a monochrome result. The lower bound of one pixel
        // covers a client area of zero width or height.
        HDC screen = ::velmora::GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(1, client.Right), std::max(1, client.Bottom));
        ::velmora::ReleaseDC(nullptr, screen);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, ToGdiObj(bitmap));
        TPaintStruct ps;
        HDC dc = BeginPaint(GetHandle(), ps);
        // Painting runs event handlers that may destroy the grid. The guard is therefore asked
        // before any member is touched again, both for the final copy and in the release step.
        TControlGuard alive(this);
        // Shared by the normal and the exception path. The old bitmap is selected back before the
        // deletions, since a bitmap still selected into a device context cannot be deleted.
        // EndPaint needs the window and is left out if the grid or its handle has gone.
        auto release = [&] {
            if (alive && HandleAllocated()) EndPaint(GetHandle(), ps);
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(ToGdiObj(bitmap));
        };
        try {
            // With the memory context in the message, the inherited handler paints there. The
            // message is reset on both paths before the context is deleted, so it never carries a
            // dead handle onward.
            Message.SetDC(mem);
            VELMORA_INHERITED_MESSAGE(Message);
            Message.SetDC(nullptr);
            if (alive) {
                {
                    // These canvases only borrow the two contexts, so the handles are detached
                    // before the canvases are destroyed. The step must fall between painting and
                    // the BitBlt: earlier, the frame would cover the saved pixels; later, the
                    // window would already have lost them.
                    TCanvas window, memory;
                    window.SetHandle(dc);
                    memory.SetHandle(mem);
                    ProtectChildControls(&window, &memory);
                    window.SetHandle(nullptr);
                    memory.SetHandle(nullptr);
                }
                const TRect r = UpdateRect;
                BitBlt(dc, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, mem, r.Left, r.Top, SRCCOPY);
            }
        } catch (...) {
            Message.SetDC(nullptr);
            release();
            throw;
        }
        release();
        return;
    }
    if (FControlState.Contains(csPaintCopy)) {
        // If the bitmap held nothing before the paint copy, it was filled for this copy alone and
        // its pixels are given up again. FPaintCanvas is fetched anew after the resize so that it
        // matches the bitmap.
        const bool wasEmpty = FPaintBitmap->GetEmpty();
        VELMORA_INHERITED_MESSAGE(Message);
        if (wasEmpty) {
            FPaintBitmap->SetSize(0, 0);
            FPaintCanvas = FPaintBitmap->GetCanvas();
        }
        return;
    }
    // The frame is composed off screen and reaches the window through its
    // invalid parts only: the cells outside them are not painted. A scroll
    // by one record leaves a few strips far apart (the row that came in,
    // the old and new current rows) whose bounding box is the whole grid.
    struct TPaintRectsScope {
        std::vector<TRect>& Rects;
        // Clearing in the destructor also covers an exception. Rectangles left behind would make
        // InInvalidParts reject cells in a later paint that does not fill the list, such as one in
        // the alternate mode.
        ~TPaintRectsScope() { Rects.clear(); }
    } scope{FPaintRects};
    // (Right to left, the cells are placed mirrored: the whole box is painted.)
    if (!Message.DC() && HandleAllocated() && !UseRightToLeftAlignment()) InvalidParts(FPaintRects);
    VELMORA_INHERITED_MESSAGE(Message);
}

Boolean TkxCustomDBGrid::InInvalidParts(const TRect& Cell) const {
    // An empty list means no restriction, not that nothing is invalid. This lets a simple region,
    // a right-to-left grid and the alternate mode fall back on the other visibility tests in
    // DrawCells.
    if (FPaintRects.empty()) return true;
    for (const TRect& r : FPaintRects)
        if (Intersecting(Cell, r)) return true;
    return false;
}

// Collects the separate rectangles of the invalid region, and does so only when there are several:
// for a simple or empty region the list stays empty. It has to run before the inherited handler
// begins painting, because that validates the region.
void TkxCustomDBGrid::InvalidParts(std::vector<TRect>& Rects) {
    Rects.clear();
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return;
    if (GetUpdateRgn(GetHandle(), rgn, false) == COMPLEXREGION) {
        // The first call, without a buffer, returns the number of bytes needed and the second
        // fetches the data. A size of zero, or a second result that differs from the first, leaves
        // the list empty, which means paint without this restriction.
        const DWORD size = GetRegionData(rgn, 0, nullptr);
        std::vector<Byte> data(size);
        if (size >= RgnDataHeaderSize && GetRegionData(rgn, size, data.data()) == size) {
            RGNDATAHEADER header;
            std::memcpy(&header, data.data(), sizeof header);
            // Both the announced count and the buffer size bound the loop. With a 32-byte header
            // and three rectangles of 16 bytes, size is 80: the ends 48, 64 and 80 pass, and a
            // fourth at 96 would not. The bytes are copied out so that no rectangle is read in
            // place from the byte buffer.
            for (DWORD k = 0; k < header.nCount && RgnDataHeaderSize + (k + 1) * 16 <= size; ++k) {
                TRect r;
                std::memcpy(&r, data.data() + RgnDataHeaderSize + k * 16, sizeof r);
                // The line above a row belongs to the row above it.
                if (HaveAnyRowLines()) r.Top -= 1;
                Rects.push_back(r);
            }
        }
    }
    DeleteObject(ToGdiObj(rgn));
}

// ---- the frame

Boolean TkxCustomDBGrid::kxUseThemesOf() { return kxUseThemes(this); }

// Draws from back to front, each stage covering part of the one before, so the stages cannot
// change places freely. In the bitmap-canvas mode the bitmap must be sized and FPaintCanvas set
// before the first GetCanvas. Both ways out after the cells undo the mirroring and then call
// EndPainting.
void TkxCustomDBGrid::Paint() {
    // Whether the grid uses themes holds for the whole frame.
    struct TThemesScope {
        // The cache holds 1 or 0 during the frame and -1 outside it. The destructor resets it on
        // every way out, including an exception, so the answer for one frame is not carried into
        // the next.
        Integer& Cache;
        explicit TThemesScope(Integer& C, Boolean Value) : Cache(C) { Cache = Value ? 1 : 0; }
        ~TThemesScope() { Cache = -1; }
    } themesScope(FThemesCache, kxUseThemes(this));
    FOneLineProbes.clear();
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    const Boolean rtl = UseRightToLeftAlignment();
    if (!UseAlternateBuffering()) {
        const TRect client = WindowClient(this);
        if (FOptions.Contains(dgShowFooter)) FPaintBitmap->SetSize(GetWidth(), GetHeight());
        else FPaintBitmap->SetSize(client.Right, client.Bottom);
        FPaintCanvas = FPaintBitmap->GetCanvas();
        // The whole frame is composed here; only the update rectangle
        // reaches the window.
        if (UpdateRect.IsEmpty()) UpdateRect = client;
    } else if (UpdateRect.IsEmpty()) {
        UpdateRect = WindowClient(this);
    }
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());

    TPicture* picture = FPaintOptions->GetBackgroundBitmap();
    // Rebuilt also when the picture went away, or its old blend would stay.
    if (FPaintOptions->InitBlendBitmapsFlag && ((picture && picture->GetWidth() > 0) || FPaintOptions->OrigBitmap))
        FPaintOptions->InitBlendBitmaps(false);

    canvas->GetBrush()->SetStyle(bsSolid);
    // The blended picture is used for the background only when the grid is unthemed; a custom
    // style fills with its own cell colour instead. Either way just UpdateRect is covered, the
    // part that will be copied to the window.
    if (!themed && FPaintOptions->HaveBackgroundForDataCells()) {
        FillWithBlendBitmap(UpdateRect, -1, clNone);
    } else if (themed) {
        canvas->GetBrush()->SetColor(GetColor());
        kxPaintGridCellBackgroundColor(this, canvas, UpdateRect);
    } else {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FillRect(UpdateRect);
    }

    const TRect client = GetClientRect();
    // InheritedPaint draws no data rows while the data link is inactive, so the area is filled
    // here: first the whole client in the title colour unless themed, then everything from the
    // first data cell to the bottom right in the grid colour.
    if (!FDataLink->GetActive()) {
        if (!themed) FillWithFixedBitmap(client, -1, FTitleColor);
        TRect first = CellRect(GetLeftCol(), FTitleOffset);
        // The first data cell can have no rectangle of its own. The boundaries of the fixed
        // columns and rows then give the same corner.
        if (first.IsEmpty()) {
            TGridDrawInfo info;
            CalcDrawInfo(info);
            first = Rect(info.Horz.FixedBoundary, info.Vert.FixedBoundary, client.Right, client.Bottom);
        }
        canvas->GetBrush()->SetColor(GetColor());
        FillWithBlendBitmap(Rect(first.Left, first.Top, client.Right, client.Bottom), -1, GetColor());
    }

    // Runs over the finished background and before the cells, so whatever the handler draws ends
    // up beneath them.
    if (OnBeforePaint) OnBeforePaint(this);
    InheritedPaint();
    FCalcCellRow = DbRow(GetRow());
    FCalcCellCol = DbCol(GetCol());

    TGridDrawInfo info;
    CalcDrawInfo(info);
    // InheritedPaint switches the mirroring on and off for itself, so it has to be switched on
    // again for the pad column, lines, focus rectangle and footer.
    if (rtl) ChangeOrientation(true);
    DrawPadColumn();
    DrawLines();

    // The focus rectangle: only where no editor or in-cell control shows it.
    TCustomForm* form = GetParentForm(this);
    if (!GetComponentState().Contains(csDesigning) && form && form->GetActiveControl() == this && !themed &&
        FDataLink->GetActive() && Focused() && !FOptions.Contains(dgAlwaysShowEditor) &&
        !FOptions.Contains(dgRowSelect)) {
        // A scrolling column gets the rectangle only when it is fully visible. A column left of
        // the scrolling part qualifies if fixed columns are editable and it is not an indicator:
        // with FIndicatorOffset 1 and the left column at 3, these are columns 1 and 2.
        const Integer col = GetCol();
        if ((col >= GetLeftCol() && col <= info.Horz.LastFullVisibleCell) ||
            (FOptions.Contains(dgFixedEditable) && col < GetLeftCol() && col >= FIndicatorOffset))
            kxDrawFocusRect(canvas, CellRect(col, GetRow()));
    }

    // The last visible column.
    TRect lastRect{};
    // Walks right until a column has no visible rectangle. A left edge of 0 counts as not visible
    // except for column 0, which really starts there. The right edge found here ends the footer
    // when the pad style is pcsPlain.
    for (Integer c = GetLeftCol(); c < GetColCount(); ++c) {
        const TRect r = CellRect(c, GetRowCount() - 1);
        if (c != 0 && (r.Left == 0 || r.IsEmpty())) break;
        lastRect = r;
    }

    if (!FOptions.Contains(dgShowFooter)) {
        if (rtl) ChangeOrientation(false);
        EndPainting();
        return;
    }

    // The footer.
    TRect fr = GetFooterRect();
    fr.Right = FPadColumnStyle != pcsPlain ? WindowClient(this).Right : lastRect.Right;
    if (kxIsCustomStyle(nullptr)) {
        HDC dc = canvas->GetHandle();
        // Style drawing may change the state of the device context, so that state is saved and
        // restored, also on an exception, before the footer lines and cells use the same canvas.
        const Integer saved = SaveDC(dc);
        try {
            TRect e = fr;
            e.Left -= 1;
            TCustomStyleServices* style = StyleServices();
            style->DrawElement(dc, style->GetElementDetails(tgFixedCellNormal), e);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    } else {
        FillWithFixedBitmap(fr, -1, FFooterColor);
    }
    const TColor highlight = FLineColors->GetHighlightColor();
    Line(canvas, highlight, fr.Left, fr.Top - 1, fr.Left, fr.Bottom);
    // These two cases get a closed frame with a black line above the footer and a highlight inside
    // it. The other pad styles keep only the left highlight and the bottom line drawn outside this
    // block.
    if (FPadColumnStyle == pcsPlain || (FPadColumnStyle == pcsPadHeader && GetBorderStyle() == bsSingle)) {
        canvas->GetPen()->SetColor(clBlack);
        canvas->MoveTo(fr.Left, fr.Top - 1);
        canvas->LineTo(fr.Right, fr.Top - 1);
        canvas->LineTo(fr.Right, fr.Bottom + 1);
        canvas->GetPen()->SetColor(highlight);
        canvas->MoveTo(fr.Left, fr.Top);
        canvas->LineTo(fr.Right, fr.Top);
        canvas->MoveTo(fr.Left, fr.Top);
        canvas->LineTo(fr.Left, fr.Bottom);
        Line(canvas, clBlack, fr.Left, fr.Bottom - 1, fr.Right, fr.Bottom - 1);
    }
    Line(canvas, clBlack, fr.Left, fr.Bottom, fr.Right, fr.Bottom);
    if (FDataLink->GetActive()) {
        // Fixed data columns lie before the left scrolling column and need their own loop;
        // starting at FIndicatorOffset leaves the indicator without a footer cell.
        for (Integer c = FIndicatorOffset; c < GetFixedCols(); ++c) ProcessFooterCell(c);
        for (Integer c = GetLeftCol(); c < GetColCount(); ++c) ProcessFooterCell(c);
    }
    if (rtl) ChangeOrientation(false);
    EndPainting();
}

// Takes the horizontal extent from the column's title cell and the vertical one from the footer
// band, which keeps footer cells aligned with their columns. A column that is not visible gives an
// empty rectangle.
TRect TkxCustomDBGrid::GetFooterCellRect(Integer Column) {
    TRect r = CellRect(Column, 0);
    if (r.IsEmpty()) return r;
    const TRect footer = GetFooterRect();
    return Rect(r.Left, footer.Top, r.Right, footer.Bottom);
}

void TkxCustomDBGrid::ProcessFooterCell(Integer Column) {
    TRect r = CellRect(Column, 0);
    // With fixed columns present, a cell whose left edge lies inside column 0 is dropped, so it
    // cannot draw over that column.
    if (GetFixedCols() > 0 && Column > 0 && r.Left < CellRect(0, 0).Right) return;
    if (r.IsEmpty()) return;
    TkxColumn* col = GetColumn(DbCol(Column));
    String text = col->GetFooterValue();
    Boolean defaultDrawing = true;
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FFooterCellColor);
    canvas->SetFont(GetFont());
    r = GetFooterCellRect(Column);
    r.Top += 2;
    r.Bottom -= 2;
    TField* field = GetColField(DbCol(Column));
    // Reset for every cell, then set by comparing the canvas colours before and after the handler.
    // A changed brush keeps the style's fill from replacing it, and a changed font colour turns
    // theming off for the text further down.
    ChangedBrushColor = ChangedFontColor = false;
    if (OnDrawFooterCell) {
        const TColor brush = canvas->GetBrush()->GetColor(), font = canvas->GetFont()->GetColor();
        OnDrawFooterCell(this, canvas, r, field, text, defaultDrawing);
        ChangedBrushColor = canvas->GetBrush()->GetColor() != brush;
        ChangedFontColor = canvas->GetFont()->GetColor() != font;
    }
    // Tested after the handler, which may thus draw into a cell without a value. Otherwise an
    // empty text leaves the plain footer band, without a cell box.
    if (!defaultDrawing || text.empty()) return;
    // The style's fill stands in for clBtnFace alone. Another FFooterCellColor, or a brush the
    // handler changed, is kept.
    if (kxIsCustomStyle(nullptr) && !ChangedBrushColor && FFooterCellColor == clBtnFace) {
        TCustomStyleServices* style = StyleServices();
        TColor fill = clNone;
        if (style->GetElementColor(style->GetElementDetails(tgCellNormal), ecFillColor, fill) && fill != clNone)
            canvas->GetBrush()->SetColor(fill);
    }
    FillWithFooterBitmap(r, -1, clNone);
    const TRect footer = GetFooterRect();
    // The frame sits one pixel outside the inset fill: for a footer from 100 to 120, the cell
    // rectangle set above runs from 102 to 118 and the frame from 101 to 119. On the last column
    // it grows one pixel to the right if a pad style is in use and the client has room.
    TRect frame = Rect(r.Left - 1, footer.Top + 1, r.Right, footer.Bottom - 1);
    const Boolean last = Column == GetColCount() - 1;
    if (last && FPadColumnStyle != pcsPlain && frame.Right + 1 <= WindowClient(this).Right) frame.Right += 1;
    DrawFooterLines(frame, last);

    TRect tr = r;
    // Single-line text is centred by hand: in a cell 16 high, text 13 high moves down by 1.
    // Wrapped text keeps the full height and is centred by the wtoCenterVert option instead.
    if (!FOptions.Contains(dgWordWrapFooter)) tr.Top += (tr.Bottom - tr.Top - canvas->TextHeight(u"A")) / 2;
    tr.Left += 5;
    // Leaves 5 pixels before the text and 2 after it: a column 100 wide starting at 50 gives text
    // from 55 to 148.
    tr.Right = tr.Left + GetColWidths(Column) - 7;
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    canvas->GetBrush()->SetStyle(bsClear);
    TAlignment alignment = field ? field->GetAlignment() : taLeftJustify;
    // The canvas is mirrored here, so the edges are handed over reversed. For a cell from 50 to
    // 150 and text 30 wide, the rectangle runs from 87 back to 50; in a client 200 wide that is
    // pixel 113 to 150, left to right again on the screen.
    if (UseRightToLeftAlignment()) {
        if (alignment == taRightJustify) {
            alignment = taLeftJustify;
            std::swap(tr.Left, tr.Right);
        } else {
            const TRect cell = GetFooterCellRect(Column);
            tr = Rect(std::min(cell.Right, tr.Left + canvas->TextWidth(text) + 2), tr.Top, cell.Left, tr.Bottom);
        }
    }
    // Plain single-line text goes straight to DrawText, with DT_NOPREFIX so that an ampersand in a
    // value is shown as it is. Custom styles and word wrap need kxWriteTextLines.
    if (!kxIsCustomStyle(nullptr) && !FOptions.Contains(dgWordWrapFooter)) {
        UINT flags = DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE;
        flags |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
        DrawText(canvas->GetHandle(), text, tr, flags);
        return;
    }
    TkxWriteTextOptions options{wtoTransparent};
    if (ChangedFontColor) options.Include(wtoDisableThemes);
    if (FOptions.Contains(dgWordWrapFooter)) options += TkxWriteTextOptions{wtoWordWrap, wtoCenterVert};
    if (kxIsCustomStyle(nullptr) && !FDisableThemesInFixed) options.Include(wtoIsTitle);
    kxWriteTextLines(canvas, tr, 0, 0, text, alignment, options);
}

// Shadow along the top and left with highlight along the bottom and right makes the cell look
// sunken. The 3D option adds a second, inner pair in black and clBtnFace. Highlight is drawn after
// shadow and so wins where the two meet.
void TkxCustomDBGrid::DrawFooterLines(const TRect& Rect, Boolean /*LastColumn*/) {
    TCanvas* c = GetCanvas();
    const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    c->GetPen()->SetColor(FLineColors->GetShadowColor());
    c->MoveTo(L + 1, B - 2);
    c->LineTo(L + 1, T + 1);
    c->LineTo(R - 1, T + 1);
    const TColor highlight = FLineColors->GetHighlightColor();
    if (!FOptions.Contains(dgFooter3DCells)) {
        c->GetPen()->SetColor(highlight);
        c->MoveTo(L + 2, B - 2);
        c->LineTo(R - 1, B - 2);
        c->LineTo(R - 1, T + 1);
        return;
    }
    c->GetPen()->SetColor(clBlack);
    c->MoveTo(L + 2, B - 2);
    c->LineTo(L + 2, T + 2);
    c->LineTo(R - 1, T + 2);
    c->GetPen()->SetColor(highlight);
    c->MoveTo(L + 2, B - 2);
    c->LineTo(R - 1, B - 2);
    c->LineTo(R - 1, T + 1);
    c->GetPen()->SetColor(clBtnFace);
    c->MoveTo(L + 3, B - 3);
    c->LineTo(R - 2, B - 3);
    c->LineTo(R - 2, T + 1);
}

void TkxCustomDBGrid::DrawPadColumn() {
    if (kxInternational && kxInternational->GetCompatibilty()->GetGlobalGridPadColumnStyle() == PadNone) return;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer last = GetColCount() - 1;
    // Free space to the right exists only when the last column is fully visible; otherwise there
    // is nothing to pad.
    if (info.Horz.LastFullVisibleCell != last) return;
    Boolean padData, padBottom, padTitle;
    GetPadFlags(padData, padBottom, padTitle);
    const TRect lastCell = CellRect(last, 0);
    const TRect client = WindowClient(this);
    const TRect gridClient = GetClientRect();
    TRect r = Rect(lastCell.Right + 1, lastCell.Top, client.Right, 0);
    const TRect title = CellRect(last, 0);
    const Boolean background = FPaintOptions->HaveBackgroundForDataCells();
    // Padded data or a background picture takes the strip down to the bottom of the client.
    // Without either, only the title part remains, and that needs both the title flag and visible
    // titles.
    if (padData || background) {
        r.Bottom = gridClient.Bottom;
    } else {
        if (!padTitle || !FOptions.Contains(dgTitles)) return;
        r.Bottom = title.Bottom + (HaveAnyRowLines() ? 1 : 0);
    }
    // Without column lines no pixel is reserved after the last column, so the strip starts right
    // at its edge.
    if (!FOptions.Contains(dgColLines)) r.Left -= 1;
    if (r.Left >= r.Right) return;
    TCanvas* canvas = GetCanvas();
    if (padData) {
        TRect f = r;
        if (FHideAllLines) f.Left -= 1;
        FillWithFixedBitmap(f, -1, FTitleColor);
    } else if (padTitle) {
        // The title part is filled first and the grid background below it. With no background
        // picture and with row lines, a title ending at 20 puts both t.Bottom and r.Bottom at 21,
        // so the second fill has no height.
        TRect t = Rect(r.Left, r.Top, r.Right, title.Bottom + (FHideAllLines ? 0 : 1));
        if (FHideAllLines) t.Left -= 1;
        FillWithFixedBitmap(t, -1, FTitleColor);
        canvas->GetBrush()->SetColor(GetColor());
        FillWithBlendBitmap(Rect(r.Left, t.Bottom, r.Right, r.Bottom), -1, GetColor());
    } else {
        FillWithBlendBitmap(Rect(r.Left, r.Top, r.Right, gridClient.Bottom), -1, GetColor());
    }
    if (FHideAllLines) return;
    // The separating highlight follows what was padded: the whole strip with padded data,
    // otherwise down to the end of the last row, and then only if column lines are on.
    if (padData) Line(canvas, FLineColors->GetHighlightColor(), r.Left, r.Top, r.Left, r.Bottom);
    else if (FOptions.Contains(dgColLines))
        Line(canvas, FLineColors->GetHighlightColor(), r.Left, r.Top, r.Left, info.Vert.GridBoundary + 1);
}

void TkxCustomDBGrid::InheritedPaint() {
    const Boolean rtl = UseRightToLeftAlignment();
    if (rtl) ChangeOrientation(true);
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    const Boolean vl10 = kxInternational && kxInternational->GetCompatibilty()->GetGridLinePaintingAsVL10();
    // These lines go down before the cells, so a cell that paints over its edge covers them.
    // Themed custom styles take this path even if lines are hidden or the VL10 way of painting is
    // chosen.
    if (themed || (UseThemes() && !FHideAllLines && !vl10)) DrawAllLines(info);
    const Integer fbx = info.Horz.FixedBoundary, fby = info.Vert.FixedBoundary;
    const Integer gbx = info.Horz.GridBoundary, gby = info.Vert.GridBoundary;
    // The grid is drawn as four areas: fixed corner, title row, fixed columns, data. The scrolling
    // areas start at the left column and top row but at the pixel where the fixed part ends. The
    // lower two are left out without active data, which keeps the fill made by Paint.
    DrawCells(0, 0, 0, 0, fbx, fby, GetFixedColor(), {gdFixed});
    DrawCells(GetLeftCol(), 0, fbx, 0, gbx, fby, GetFixedColor(), {gdFixed});
    if (FDataLink->GetActive()) {
        DrawCells(0, GetTopRow(), 0, fby, fbx, gby, GetFixedColor(), {gdFixed});
        DrawCells(GetLeftCol(), GetTopRow(), fbx, fby, gbx, gby, GetColor(), {});
    }
    if (rtl) ChangeOrientation(false);
}

void TkxCustomDBGrid::DrawCells(Integer ACol, Integer ARow, Integer StartX, Integer StartY, Integer StopX,
                                Integer StopY, TColor /*Color*/, TGridDrawState AState) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TCanvas* control = TCustomControl::GetCanvas();
    // Visibility is tested against the control's own device context even when drawing goes to the
    // paint bitmap, because the bitmap's context does not carry the window's clipping.
    HDC controlDC = control->GetHandle();
    const Boolean alternate = UseAlternateBuffering();
    TRect repaint = UpdateRect;
    // Cell positions are mirrored on this canvas while UpdateRect is in window coordinates, so it
    // is mirrored to match: in a client 200 wide, 10 to 50 becomes 150 to 190.
    if (GetCanvas()->GetCanvasOrientation() == coRightToLeft) {
        const Integer w = WindowClient(this).Right;
        repaint = Rect(w - UpdateRect.Right, UpdateRect.Top, w - UpdateRect.Left, UpdateRect.Bottom);
    }
    const TGridRect selection = GetSelection();
    const Boolean focused = Focused();
    const Boolean editorActive = GetOptions().Contains(dgEditing) && TCustomGrid::GetOptions().Contains(goEditing) &&
                                 GetEditorMode() && !GetComponentState().Contains(csDesigning);
    Integer y = StartY;
    for (Integer row = ARow; y < StopY && row < GetRowCount(); ++row) {
        const Integer h = GetRowHeights(row);
        Integer x = StartX;
        for (Integer col = ACol; x < StopX && col < GetColCount(); ++col) {
            const Integer w = GetColWidths(col);
            if (w > 0) {
                TRect rect = Rect(x, y, x + w, y + h);
                TRect probe = rect;
                if (RectVisible(controlDC, &probe) && (!alternate || Intersecting(rect, repaint)) &&
                    InInvalidParts(rect)) {
                    TGridDrawState state = AState;
                    const Boolean current = col == GetCol() && row == GetRow();
                    if (focused && current) state.Include(gdFocused);
                    if (selection.Contains(col, row)) state.Include(gdSelected);
                    Boolean skip = false;
                    // The open editor covers the focused cell, so painting it is left out. A
                    // column cached as CheckBox is still painted, while a missing cache entry
                    // counts as an ordinary editor.
                    if (state.Contains(gdFocused) && editorActive) {
                        TkxCacheColInfoItem* item = GetCacheColInfo(col);
                        skip = !(item && item->ControlType == u"CheckBox");
                    }
                    if (!skip) {
                        const Boolean titleRow = row == 0 && FOptions.Contains(dgTitles);
                        if (titleRow) {
                            TRect cell = rect;
                            TRect title = TitleCellRect(col, row, cell, false);
                            // A grouped title gives its upper part to the group name and the
                            // column's own title starts below it. The group rectangle comes from
                            // GroupNameCellRect, not from this cell.
                            if (col >= FIndicatorOffset && !GetColumn(DbCol(col))->GetGroupName().empty()) {
                                Integer first = 0, last = 0;
                                const TRect group = GroupNameCellRect(col, row, first, last, true);
                                DrawCell(col, row, group, state);
                                title.Top = group.Bottom;
                            }
                            DrawCell(col, row, title, state);
                            if (FShowSearchRow) {
                                // The search row takes what is left under the title, one pixel
                                // lower. For a cell from 0 to 40 and a search row 16 high, the
                                // title ends at 24 and the search part runs from 25 to 40.
                                const TRect search = Rect(cell.Left, title.Bottom + 1, cell.Right, cell.Bottom);
                                // DrawCell gets the same column and row as for the title, so this
                                // flag tells the two calls apart. It is cleared on an exception
                                // too, or later title cells would be taken for search cells.
                                PaintingSearchCell = true;
                                try {
                                    DrawCell(col, row, search, state);
                                } catch (...) {
                                    PaintingSearchCell = false;
                                    throw;
                                }
                                PaintingSearchCell = false;
                            }
                        } else {
                            DrawCell(col, row, rect, state);
                        }
                    }
                }
            }
            // Hidden columns are not drawn but still count here: a width of -1 with a line of 1
            // leaves x unchanged, whereas a width of 0 moves it by the line.
            x += w + info.Horz.EffectiveLineWidth;
        }
        y += h + info.Vert.EffectiveLineWidth;
    }
}

TRect TkxCustomDBGrid::TitleCellRect(Integer /*ACol*/, Integer /*ARow*/, const TRect& Rect, Boolean WithSearch) {
    TRect r = Rect;
    if (FShowSearchRow && !WithSearch) {
        // Besides cutting off the search row, this leaves the title font set on the canvas, and so
        // does GetSearchRowHeight. Code drawing in another font must set it again after either
        // call.
        GetCanvas()->GetFont()->Assign(FTitleFont.get());
        r.Bottom -= GetSearchRowHeight();
    }
    return r;
}

Integer TkxCustomDBGrid::GetSearchRowHeight() {
    TCanvas* c = GetCanvas();
    c->GetFont()->Assign(FTitleFont.get());
    return c->TextHeight(u"W") + 2;
}

Integer TkxCustomDBGrid::GetGridDataBottom() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    return info.Vert.GridBoundary;
}

void TkxCustomDBGrid::DrawAllLines(const TGridDrawInfo& DrawInfo) {
    TCustomStyleServices* style = StyleServices();
    // Silver lines would vanish on a silver grid, so gray is used there. These are starting values
    // that an enabled style may replace below.
    TColor line = GetColor() == clSilver ? clGray : clSilver, fill = GetColor();
    TColor fixedLine = clBlack, fixedFill = GetFixedColor();
    auto colour = [&](TThemedGrid part, TElementColor which, TColor& c) {
        TColor v = clNone;
        if (style->GetElementColor(style->GetElementDetails(part), which, v) && v != clNone) c = v;
    };
    if (GetDrawingStyle() == gdsThemed && style->GetEnabled()) {
        colour(tgCellNormal, ecBorderColor, line);
        colour(tgCellNormal, ecFillColor, fill);
        colour(tgFixedCellNormal, ecBorderColor, fixedLine);
        colour(tgFixedCellNormal, ecFillColor, fixedFill);
    } else if (style->GetEnabled()) {
        colour(tgClassicCellNormal, ecBorderColor, line);
        colour(tgClassicCellNormal, ecFillColor, fill);
        colour(tgClassicFixedCellNormal, ecBorderColor, fixedLine);
        colour(tgClassicFixedCellNormal, ecFillColor, fixedFill);
    }
    // The grid's own line setting, or the themed title colour, decides for fixed cells whatever
    // the style gave above.
    fixedLine = UseThemesInTitle() ? GetFixedLineColor() : FLineColors->GetFixedColor();
    const Integer lw = GetGridLineWidth();
    if (DrawInfo.Horz.EffectiveLineWidth == 0 && DrawInfo.Vert.EffectiveLineWidth == 0) return;
    TCanvas* canvas = GetCanvas();
    const TGridOptions go = TCustomGrid::GetOptions();
    // One axis's lines over an area: a stroke after each cell of positive
    // extent, drawn in the fill colour when its option is off.
    auto axisLines = [&](const TGridAxisDrawInfo& Axis, bool Vertical, Integer First, Integer Start, Integer End,
                         Integer MinorStart, Integer MinorEnd, bool On, TColor Line, TColor Fill) {
        std::vector<TPoint> points;
        std::vector<Integer> counts;
        Integer pos = Start;
        for (Integer i = First; i < Axis.GridCellCount && pos < End + lw; ++i) {
            const Integer e = Axis.GetExtent(i);
            if (e <= 0) continue;
            pos += e;
            // The pen is centred on its path, so the stroke sits in the middle of the gap. Extents
            // 50 and 30 from 0 with a line of 1 give strokes at 50 and 81; with a line of 3 the
            // first is at 51.
            const Integer at = pos + lw / 2;
            if (Vertical) {
                points.push_back({at, MinorStart});
                points.push_back({at, MinorEnd});
            } else {
                points.push_back({MinorStart, at});
                points.push_back({MinorEnd, at});
            }
            counts.push_back(2);
            pos += lw;
            // Stops after the last fully visible cell, but not among the fixed cells, whose lines
            // are all wanted within the area.
            if (i >= Axis.FixedCellCount && i >= Axis.LastFullVisibleCell) break;
        }
        if (counts.empty()) return;
        canvas->GetPen()->SetWidth(lw);
        canvas->GetPen()->SetColor(On ? Line : Fill);
        canvas->PolyPolyline(points, counts);
    };
    struct TArea {
        Integer Col, Row, Left, Top, Right, Bottom;
        bool Fixed;
    };
    const TArea areas[] = {
        {0, 0, 0, 0, DrawInfo.Horz.FixedBoundary, DrawInfo.Vert.FixedBoundary, true},
        {GetLeftCol(), 0, DrawInfo.Horz.FixedBoundary, 0, DrawInfo.Horz.GridBoundary, DrawInfo.Vert.FixedBoundary,
         true},
        {0, GetTopRow(), 0, DrawInfo.Vert.FixedBoundary, DrawInfo.Horz.FixedBoundary, DrawInfo.Vert.GridBoundary,
         true},
        {GetLeftCol(), GetTopRow(), DrawInfo.Horz.FixedBoundary, DrawInfo.Vert.FixedBoundary,
         DrawInfo.Horz.GridBoundary, DrawInfo.Vert.GridBoundary, false},
    };
    for (const TArea& a : areas) {
        if (a.Right <= a.Left || a.Bottom <= a.Top) continue;
        const bool horz = go.Contains(a.Fixed ? goFixedHorzLine : goHorzLine);
        const bool vert = go.Contains(a.Fixed ? goFixedVertLine : goVertLine);
        const TColor l = a.Fixed ? fixedLine : line, f = a.Fixed ? fixedFill : fill;
        auto verticals = [&] {
            if (DrawInfo.Horz.EffectiveLineWidth)
                axisLines(DrawInfo.Horz, true, a.Col, a.Left, a.Right, a.Top, a.Bottom, vert, l, f);
        };
        auto horizontals = [&] {
            if (DrawInfo.Vert.EffectiveLineWidth)
                axisLines(DrawInfo.Vert, false, a.Row, a.Top, a.Bottom, a.Left, a.Right, horz, l, f);
        };
        // Whatever is drawn last wins at the crossings. Horizontal lines that are switched off are
        // strokes in the fill colour and must go first, or they would cut gaps into the vertical
        // lines.
        if (horz) {
            verticals();
            horizontals();
        } else {
            horizontals();
            verticals();
        }
    }
    // The canvas is shared with the later stages, whose single strokes expect a pen one pixel
    // wide.
    canvas->GetPen()->SetWidth(1);
}

void TkxCustomDBGrid::EndPainting() {
    // In the alternate mode WMPaint does the final copy itself, once the inherited handler has
    // returned.
    if (UseAlternateBuffering()) return;
    const TRect client = WindowClient(this);
    TCanvas* control = TCustomControl::GetCanvas();
    UpdateRect.Bottom = std::min(UpdateRect.Bottom, client.Bottom);
    if (UpdateRect.IsEmpty()) UpdateRect = client;
    // Must come before the copy, which would otherwise put the painted cell over the live control.
    // Source and target then use the same rectangle, so positions in the bitmap equal positions in
    // the window.
    ProtectChildControls(control, FPaintCanvas);
    control->CopyRect(UpdateRect, FPaintCanvas, UpdateRect);
}

void TkxCustomDBGrid::ProtectChildControls(TCanvas* From, TCanvas* To) {
    // A live control over the current cell (and an open drop-down grid of
    // one) keeps its pixels: they go into the buffer before the final copy.
    if (!From || !To || !FFocused) return;
    TWinControl* control = nullptr;
    // The first column of pixels is left to the buffer, so the cell's left edge comes from the new
    // frame. The drop-down grid is checked separately below because it has bounds of its own.
    if (IsCustomEditCell(GetCol(), GetRow(), control) && !IsDropDownGridFocused() && ShouldShowCustomControls()) {
        TRect r = TCustomGrid::CellRect(GetCol(), GetRow());
        r.Left += 1;
        if (!r.IsEmpty()) To->CopyRect(r, From, r);
    }
    if (!GetComponentState().Contains(csDesigning) && IsDropDownGridShowing()) {
        const TRect r = DropDownGridBounds();
        if (!r.IsEmpty()) To->CopyRect(r, From, r);
    }
}

} // namespace velmora
