// TkxDataInspector's painting: one frame composed in the paint bitmap
// (backgrounds, cells, lines, highlight decorations) and copied to the
// window once; the caption cells with their indents, expand buttons and
// tree lines; data cells as text, check boxes or the image of an item's
// custom control; the indicator row; and the shared indicator images.
#include "recordview/kxdatainspector.h"

#include "buttons/kxcheckbox.h"
#include "edits/kxdbcomb.h"
#include "grid/kxdbigrd.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/controls/edit.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/drawtools.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// ---- the shared indicator images

namespace {

// Holds the arrow, pencil and star in that order, so their indexes are 0, 1 and 2;
// DisplayIndicatorCell picks by those numbers. The list exists only between the first
// kxInspectorUsesBitmap and the matching last release.
std::unique_ptr<TImageList> Indicators;
Integer IndicatorUsers = 0;

COLORREF Black() { return RGB(0, 0, 0); }

// The images drawn anew at their designed size (11 pixels square) and at
// twice it: a right-pointing arrow, a pencil and an insertion star.
TBitmapResourceGenerator Glyph(Integer Size, void (*Draw)(TPixelSketch&, Integer)) {
    // The closure copies Size and Draw, so it stays usable after Glyph returns. Scale is a
    // percentage: Size 11 at 100 gives an 11 pixel square, at 200 one of 22.
    return [Size, Draw](TBitmap* Bitmap, Integer Scale) {
        const Integer s = Size * Scale / 100;
        Bitmap->SetPixelFormat(pf24bit);
        Bitmap->SetSize(s, s);
        TCanvas* c = Bitmap->GetCanvas();
        c->GetBrush()->SetStyle(bsSolid);
        // Fuchsia is the ground that InitIndicators masks out when it adds the arrow and the
        // pencil, so a shape must not be drawn in that colour.
        c->GetBrush()->SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, s, s));
        TPixelSketch sketch(c->GetHandle(), Rect(0, 0, s, s));
        Draw(sketch, s);
        sketch.Paint();
    };
}

// The measures follow n, so the same code serves both sizes: at n = 11 the point is (8, 5) with
// size 3, at n = 22 it is (16, 11) with size 7.
void ArrowGlyph(TPixelSketch& s, Integer n) { s.Arrow({n * 3 / 4, n / 2}, std::max(2, n / 3), adRight, Black()); }

// At n = 11, t is 1: a stroke two pixels wide runs from (8, 1) down to (2, 8), and a single pixel
// at (1, 9) forms the tip.
void EditGlyph(TPixelSketch& s, Integer n) {
    const Integer t = std::max(1, n / 6);
    s.Line({n - 2 - t, 1}, {2, n - 2 - t}, Black(), t + 1);
    s.Set(1, n - 2, Black());
}

// Two straight strokes and two diagonals cross at the centre. At n = 11 the centre is 5 and the
// reach 3, so the straight strokes span 2 to 8, while the diagonals are pulled in by one pixel at
// both ends and span 3 to 7.
void InsertGlyph(TPixelSketch& s, Integer n) {
    const Integer c = n / 2, r = std::max(2, n / 3), t = std::max(1, n / 8);
    s.Line({c, c - r}, {c, c + r}, Black(), t);
    s.Line({c - r, c}, {c + r, c}, Black(), t);
    s.Line({c - r + 1, c - r + 1}, {c + r - 1, c + r - 1}, Black(), t);
    s.Line({c - r + 1, c + r - 1}, {c + r - 1, c - r + 1}, Black(), t);
}

void RegisterInspectorImages() {
    const std::pair<const char16_t*, void (*)(TPixelSketch&, Integer)> glyphs[] = {
        {u"KXINSPECTORARROW", ArrowGlyph}, {u"KXINSPECTOREDIT", EditGlyph}, {u"KXINSPECTORINSERT", InsertGlyph}};
    for (const auto& g : glyphs) {
        const String name = g.first;
        // A name that already exists is left alone, which makes repeated calls harmless and lets
        // an earlier registration win. The test looks at the base name and skips the "200" variant
        // along with it, so whoever registers a base name beforehand has to supply both.
        if (BitmapResourceExists(name)) continue;
        RegisterBitmapResource(name, Glyph(11, g.second));
        RegisterBitmapResource(name + u"200", Glyph(22, g.second));
    }
}

Boolean HiResOn() { return kxInternational && kxInternational->GetHiResSettings()->GetEnabled(); }
// Falls back to 96 while there is no Screen object.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

// Builds the shared list from nothing: loads the three bitmaps in index order, recolours them for
// a custom style and adds them with a mask. The result reflects the style and resolution at the
// moment of the call.
void InitIndicators() {
    RegisterInspectorImages();
    // The list is dropped first because the loop creates a new one, sized by the first bitmap,
    // only when it finds none.
    Indicators.reset();
    TBitmap work;
    if (HiResOn()) work.SetPixelFormat(pf24bit);
    // The double-size images need the high-resolution setting and a ratio of at least 1.99. 192
    // dots per inch gives 2.0 and qualifies; 191 gives about 1.9896 and stays with the 11 pixel
    // set, which is then scaled at draw time.
    const String suffix = HiResOn() && ScreenPPI() / 96.0 >= 1.99 ? String(u"200") : String();
    for (const char16_t* n : {u"KXINSPECTORARROW", u"KXINSPECTOREDIT", u"KXINSPECTORINSERT"}) {
        const String name = n;
        LoadBitmapResource(&work, name + suffix);
        if (kxIsCustomStyle(nullptr)) {
            // The colour tables are filled on first need. The size comparison that follows keeps
            // the grey list and the icon colour list matched entry for entry; if they differ, the
            // bitmap keeps its own colours.
            if (TkxIntl::AllGray.empty() || TkxIntl::AllIconColor.empty()) TkxIntl::InitBitmapGrayScaleConverter();
            if (TkxIntl::AllGray.size() == TkxIntl::AllIconColor.size())
                kxReplaceColors(&work, TkxIntl::AllGray, TkxIntl::AllIconColor, false);
        }
        if (!Indicators) {
            // The first image fixes the cell size of the list, so the three bitmaps loaded under
            // one suffix need to share their dimensions.
            Indicators.reset(TImageList::CreateSize(work.GetWidth(), work.GetHeight()));
            Indicators->SetBkColor(clFuchsia);
            Indicators->SetDrawingStyle(dsTransparent);
        }
        // The names are upper case while the search strings are lower case, hence the conversion.
        // Arrow and pencil are masked by fuchsia, the star by the transparent colour its own
        // bitmap reports.
        const String lower = LowerCase(name);
        if (lower.find(u"arrow") != String::npos || lower.find(u"edit") != String::npos)
            Indicators->AddMasked(&work, clFuchsia);
        else
            Indicators->AddMasked(&work, work.GetTransparentColor());
    }
}

} // namespace

// Calls have to be paired with kxInspectorReleaseBitmap. The count rises after the images are
// built, so if InitIndicators throws, the count stays at zero and the next caller tries again.
void kxInspectorUsesBitmap() {
    if (IndicatorUsers == 0) InitIndicators();
    ++IndicatorUsers;
}

void kxInspectorReleaseBitmap() {
    // A surplus release is ignored and the count cannot drop below zero. The list is freed at the
    // step from 1 to 0.
    if (IndicatorUsers > 0 && --IndicatorUsers == 0) Indicators.reset();
}

// The list stays owned by this unit. The result is null while nobody has registered, and a pointer
// kept beyond the last release dangles.
TImageList* kxInspectorIndicators() { return Indicators.get(); }
Integer kxInspectorIndicatorUsers() { return IndicatorUsers; }

// ---- small helpers

namespace {

// LineTo leaves out its end point, so X2 and Y2 are exclusive and the right or bottom edge of a
// rectangle can be passed unchanged. The canvas pen keeps the colour afterwards, which is why
// callers set it again before kxDottedLine.
void Line(TCanvas* C, TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->GetPen()->SetStyle(psSolid);
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

void HLine(TCanvas* C, TColor Color, Integer X1, Integer X2, Integer Y) { Line(C, Color, X1, Y, X2, Y); }
void VLine(TCanvas* C, TColor Color, Integer X, Integer Y1, Integer Y2) { Line(C, Color, X, Y1, X, Y2); }

// Leaves the brush solid and in the given colour; code that writes text over a background clears
// the style itself.
void Fill(TCanvas* C, TColor Color, const TRect& R) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Color);
    C->FillRect(R);
}

// DrawCell shows these types through their full string value with DrawText and does not reach the
// ordinary text paths for them.
Boolean IsMemoLike(TField* Field) {
    switch (Field->GetDataType()) {
    case ftMemo:
    case ftWideMemo:
    case ftOraBlob:
    case ftOraClob: return true;
    default: return false;
    }
}

} // namespace

// ---- the frame's cache

void TkxDataInspector::BuildPaintCache() {
    // Takes one snapshot per frame of the theme state, the column edges and the item of each grid
    // row. The cache is marked invalid first, so that helpers asked during the rebuild query the
    // live state and not a half-filled snapshot.
    FPaintCache.Valid = false;
    FPaintCache.Themed = kxUseThemes(this);
    FPaintCache.Custom = kxIsCustomStyle(this);
    FPaintCache.ParentGrid = GetParent() && kxIsClass(GetParent(), u"TkxDBGrid");
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer cols = GetColCount();
    // The value -1 marks a column that has no place in this frame, either scrolled out or beyond
    // the right edge. Readers test for a negative left edge before using the pair.
    FPaintCache.ColLeft.assign(size_t(cols), -1);
    FPaintCache.ColRight.assign(size_t(cols), -1);
    const Integer lw = info.Horz.EffectiveLineWidth;
    Integer x = 0;
    // Places columns from left to right and clips the last one. With an extent of 200, widths of
    // 80 and a line of 1, the columns become 0 to 80, 81 to 161 and 162 to 200; the next would
    // start at 243 and keeps -1.
    auto place = [&](Integer c) {
        if (x >= info.Horz.GridExtent) return;
        FPaintCache.ColLeft[size_t(c)] = x;
        // The qualified call goes straight to the base grid's widths, bypassing any override of
        // GetColWidths.
        x += TCustomGrid::GetColWidths(c);
        FPaintCache.ColRight[size_t(c)] = std::min(x, info.Horz.GridExtent);
        x += lw;
    };
    for (Integer c = 0; c < GetFixedCols(); ++c) place(c);
    // Starting at the larger of the two keeps a fixed column from being placed twice. Scrolling
    // columns left of GetLeftCol() are skipped and stay at -1.
    for (Integer c = std::max(GetLeftCol(), GetFixedCols()); c < cols; ++c) place(c);
    // The table is indexed by grid row. Entries ahead of FirstItemRow() and rows beyond the last
    // visible item remain null.
    std::vector<TkxInspectorItem*> rows(size_t(GetRowCount()), nullptr);
    Integer counter = FirstItemRow();
    // Returns false once the table is full, which ends the walk even if further visible items
    // exist.
    auto visit = [&](TkxInspectorItem* Item) {
        if (counter >= Integer(rows.size())) return false;
        rows[size_t(counter++)] = Item;
        return true;
    };
    // Visits a parent before its children. If A is expanded with A1 and A2, B follows, and the
    // first item row is 1, then rows 1 to 4 hold A, A1, A2 and B. An invisible item takes its
    // whole subtree out, and a false result is passed up through the recursion to stop it.
    std::function<Boolean(TkxInspectorCollection*)> walk = [&](TkxInspectorCollection* C) -> Boolean {
        for (Integer i = 0; i < C->GetCount(); ++i) {
            TkxInspectorItem* item = C->GetItems(i);
            if (!item->GetVisible()) continue;
            if (!visit(item)) return false;
            if (item->GetExpanded() && !walk(item->GetItems())) return false;
        }
        return true;
    };
    walk(FItems.get());
    FPaintCache.RowItems = std::move(rows);
    // Without a current row the snapshot is left invalid, so the helpers below fall back to live
    // queries. The column edges are filled in either way, and InheritedPaint indexes them without
    // asking for Valid.
    FPaintCache.Valid = GetRow() >= 0;
}

// Within a frame the snapshot answers, so that its cells agree on one state; outside a frame the
// question goes to the theme code.
Boolean TkxDataInspector::UseThemesNow() { return FPaintCache.Valid ? FPaintCache.Themed : kxUseThemes(this); }
Boolean TkxDataInspector::CustomStyleNow() { return FPaintCache.Valid ? FPaintCache.Custom : kxIsCustomStyle(this); }

// ---- canvas

Boolean TkxDataInspector::PaintedAsCopy() const { return GetControlState().Contains(csPaintCopy); }

TCanvas* TkxDataInspector::GetCanvas() {
    // Redirects drawing into the frame bitmap from the moment Paint sets the flag until it leaves.
    // A paint copy draws straight to the control's canvas, and EndPainting calls the base method
    // by name to reach the window.
    if (FPaintingToBitmap && !PaintedAsCopy()) return FPaintBitmap->GetCanvas();
    return TCustomControl::GetCanvas();
}

Boolean TkxDataInspector::ParentIsGrid() const {
    if (FPaintCache.Valid) return FPaintCache.ParentGrid;
    return GetParent() && kxIsClass(GetParent(), u"TkxDBGrid");
}

// Focus on a direct child, such as an editor placed in a cell, counts as focus on the inspector; a
// control nested deeper does not. A paint copy reports false, so it shows no focus decoration.
Boolean TkxDataInspector::EffectivelyFocused() {
    if (PaintedAsCopy()) return false;
    if (Focused()) return true;
    TWinControl* focused = FindControl(::velmora::GetFocus());
    return focused && focused->GetParent() == this;
}

// Switches the canvas between plain and mirrored coordinates. With RightToLeft, x maps to w - x,
// so 0 lands on the right edge and w on the left. The mapping mode is set first, because extents
// have no effect under MM_TEXT. The state persists on the device context, so a call with true
// needs a later one with false.
void TkxDataInspector::ChangeOrientation(Boolean RightToLeft) {
    HDC dc = GetCanvas()->GetHandle();
    const Integer w = GetClientWidth(), h = GetClientHeight();
    SetMapMode(dc, MM_ANISOTROPIC);
    if (RightToLeft) {
        SetWindowOrgEx(dc, w, 0, nullptr);
        SetWindowExtEx(dc, -w, h, nullptr);
    } else {
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, w, h, nullptr);
    }
    SetViewportExtEx(dc, w, h, nullptr);
}

void TkxDataInspector::WriteTextLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                                      TAlignment Alignment, TkxWriteTextOptions Options) {
    if (!UseThemesNow()) Options.Include(wtoDisableThemes);
    if (UseRightToLeftAlignment()) {
        const Integer w = GetClientWidth();
        // Text must not be drawn through the mirror, so the rectangle is converted to plain
        // coordinates and the mirror is lifted for the call. In a client 200 wide, 10 to 50
        // becomes 150 to 191. The mirror is switched back on unconditionally, so callers are
        // expected to have it on already, as InheritedPaint does. Alignment is not used on this
        // path; the text goes to the right.
        TRect r{w - ARect.Right, ARect.Top, w - ARect.Left + 1, ARect.Bottom};
        ChangeOrientation(false);
        kxWriteTextLinesT(ACanvas, r, DX, DY, Text, taRightJustify, Options);
        ChangeOrientation(true);
        return;
    }
    kxWriteTextLinesT(ACanvas, ARect, DX, DY, Text, Alignment, Options);
}

void TkxDataInspector::WriteTitleLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                                       TAlignment Alignment, TkxWriteTextOptions Options) {
    Options.Include(wtoIsTitle);
    WriteTextLines(ACanvas, ARect, DX, DY, Text, Alignment, Options);
}

// ---- events

void TkxDataInspector::DoDrawCaptionCell(TkxInspectorItem* Item, Boolean ASelected, Boolean& DefaultTextDrawing,
                                         const TRect& ACaptionRect, const TRect& ACellRect) {
    // A handler that clears DefaultTextDrawing suppresses the caption text, while the expand
    // button and tree lines are still drawn. The event takes the cell rectangle before the caption
    // rectangle, the reverse of this method's parameters.
    if (OnDrawCaptionCell) OnDrawCaptionCell(this, Item, ASelected, ACellRect, ACaptionRect, DefaultTextDrawing);
}

void TkxDataInspector::DoDrawDataCell(TkxInspectorItem* Item, Boolean ASelected, Boolean& DefaultDrawing,
                                      const TRect& ACellRect) {
    // When a handler clears DefaultDrawing, DrawCell returns at once: the background is already
    // there, but neither control image, check box nor text follows.
    if (OnDrawDataCell) OnDrawDataCell(this, Item, ASelected, ACellRect, DefaultDrawing);
}

void TkxDataInspector::DoCalcDataPaintText(TkxInspectorItem* Item, String& Text) {
    if (OnCalcDataPaintText) OnCalcDataPaintText(this, Item, Text);
}

void TkxDataInspector::DoOnCanShowCustomControl(TkxInspectorItem* Item, Boolean& CanShow) {
    // This hook sits on the item and not on the inspector, so items can decide separately. CanShow
    // keeps the caller's value when no handler is assigned.
    if (Item->OnCanShowCustomControl) Item->OnCanShowCustomControl(this, Item, CanShow);
}

// ---- backgrounds

void TkxDataInspector::FillWithAlternatingRowBitmap(const TRect& ARect) {
    TCanvas* c = GetCanvas();
    // Source and target use the same rectangle, so the bitmap acts as one picture lying behind the
    // whole client area and its pattern runs on from cell to cell.
    if (FPaintOptions->AlternatingColorBitmap && !FPaintOptions->AlternatingColorBitmap->GetEmpty())
        c->CopyRect(ARect, FPaintOptions->AlternatingColorBitmap->GetCanvas(), ARect);
    else
        Fill(c, FPaintOptions->GetAlternatingRowColor(), ARect);
}

void TkxDataInspector::FillWithFixedBitmap(const TRect& ARect, Integer ARow) {
    // Odd grid rows alternate, provided a colour is set and the fixed columns are among the chosen
    // regions. This test comes before the caption bitmap and colour, so alternation wins over
    // both. A negative row skips it.
    if (ARow >= 0 && ARow % 2 == 1 && FPaintOptions->GetAlternatingRowColor() != clNone &&
        FPaintOptions->GetAlternatingRowRegions().Contains(arrFixedColumns)) {
        FillWithAlternatingRowBitmap(ARect);
        return;
    }
    const bool bitmap = FPaintOptions->Column1Bitmap && !FPaintOptions->Column1Bitmap->GetEmpty();
    if (CustomStyleNow() || !bitmap) {
        // Without a caption colour, or with an OnBeforePaint handler, the cell is left unfilled so
        // that what lies beneath, including what the handler drew, stays visible.
        if (GetCaptionColor() == clNone || OnBeforePaint) return;
        Fill(GetCanvas(), FPaintOptions->Column1Color, ARect);
        return;
    }
    GetCanvas()->CopyRect(ARect, FPaintOptions->Column1Bitmap->GetCanvas(), ARect);
}

// ---- geometry of buttons and check boxes

TPoint TkxDataInspector::ButtonPt(const TRect& ARect, TkxInspectorItem* Item) {
    // Returns the centre of an expand button inside the given cell. With a scaled indent of 20, a
    // left edge of 0 and level 1, x is 20 + 10 + 1 = 31. The item matters for x through its level
    // alone, which lets PaintLines ask for an ancestor's column within a descendant's row.
    const Integer indent = ScalePixels(FCaptionIndent);
    TPoint p;
    p.X = ARect.Left + indent * Item->GetLevel() + indent / 2 + 1;
    TCanvas* c = GetCanvas();
    // The height comes from the font currently selected in the canvas, so the caption font has to
    // be in place before the call, as it is when DrawCell paints a caption.
    const Integer textH = c->TextHeight(u"Y") + 2;
    if (FOptions.Contains(ovCenterCaptionVert)) {
        // The lower bound of half a text line keeps the button beside the text in a very short
        // row. With a text height of 18, a cell 22 high gives max(9, 10) = 10, a cell 12 high
        // gives 9.
        p.Y = ARect.Top + std::max(textH / 2, (ARect.Height() - 2) / 2);
    } else {
        // Without vertical centring the button lines up with the first text line, or with the
        // middle of its glyph if that is taller than the line.
        Integer h = textH;
        TBitmap* glyph = Item->GetExpanded() ? FButtonOptions->GetCollapseGlyph() : FButtonOptions->GetExpandGlyph();
        if (!glyph->GetEmpty()) h = std::max(h, glyph->GetHeight());
        p.Y = ARect.Top + h / 2;
    }
    return p;
}

TRect TkxDataInspector::CheckboxRect(const TRect& ARect, TkxInspectorItem*) {
    const TPoint C{(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2};
    // Up to 96 dots per inch the box is a fixed 17 by 13 pixels, three pixels in from the left: a
    // cell from y 20 to 40 has its centre at 30 and the box spans 23 to 36. Above that, a square
    // with a scaled side of 12 is used.
    if (ScreenPPI() <= 96) return TRect{ARect.Left + 3, C.Y - 7, ARect.Left + 20, C.Y + 6};
    const Integer S = ScalePixels(12), H = S / 2;
    if (FOptions.Contains(ovHorzCenterCheckboxes)) return TRect{C.X - H, C.Y - H, C.X + H, C.Y + H};
    const Integer left = ARect.Left + ScalePixels(3);
    return TRect{left, C.Y - H, left + S, C.Y + H};
}

// ---- the frame

void TkxDataInspector::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TkxDataInspector::WMPaint(TMessage& Message) {
    TRect update{};
    // The update rectangle has to be read before the inherited handler runs, because BeginPaint
    // empties it. EndPainting uses the saved copy to limit what it sends to the window.
    if (HandleAllocated()) GetUpdateRect(GetHandle(), &update, false);
    FUpdateRect = update;
    // Reset on each message, so a colour picked up for one paint copy does not carry over into a
    // later ordinary paint.
    FPaintCopyTextColor = clNone;
    HDC given = reinterpret_cast<HDC>(Message.WParam);
    // When a host grid has the inspector paint into the grid's device context, the text colour
    // already selected there is taken over, so the cells match the row they appear in.
    if (PaintedAsCopy() && given && GetParent() && kxIsClass(GetParent(), u"TkxDBGrid"))
        FPaintCopyTextColor = TColor(GetTextColor(given));
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDataInspector::Paint() {
    if (!FItems) return;
    // An editor left open after focus has moved elsewhere is closed before the frame is composed;
    // InheritedPaint would otherwise leave its cell out. A paint copy does not touch the live
    // editor.
    if (!EffectivelyFocused() && GetEditorMode() && !PaintedAsCopy()) HideEditor();
    const Integer cw = GetClientWidth(), ch = GetClientHeight();
    FPaintingToBitmap = true;
    // The destructor runs on every way out, exceptions included. It ends the redirection to the
    // bitmap, drops the snapshot so later callers see live values, and validates the window so
    // that the same area does not raise WM_PAINT again.
    struct TLeave {
        TkxDataInspector* I;
        ~TLeave() {
            I->FPaintingToBitmap = false;
            I->FPaintCache.Valid = false;
            if (I->HandleAllocated()) ValidateRect(I->GetHandle(), nullptr);
        }
    } leave{this};
    if (FPaintOptions->InitBlendBitmapsFlag) FPaintOptions->InitBlendBitmaps(false);
    // The bitmap follows the client size, with a minimum of one pixel per side for a collapsed
    // window. A paint copy skips this since it does not draw into the bitmap.
    if (!PaintedAsCopy()) FPaintBitmap->SetSize(std::max(1, cw), std::max(1, ch));
    TCanvas* canvas = GetCanvas();
    const Boolean custom = CustomStyleNow();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer col0 = TCustomGrid::GetColWidths(0);

    // The data area's background.
    const TColor back = GetColor() == clNone ? clWindow : GetColor();
    // A paint copy fills its data area only if the option asks for its own colours; otherwise the
    // host's background remains visible behind the cells.
    if (FOptions.Contains(ovUseOwnBackgroundColors) || !PaintedAsCopy()) {
        const TRect area{col0, 0, cw, ch};
        if (custom) {
            canvas->GetBrush()->SetColor(back);
            kxPaintGridCellBackgroundColor(this, canvas, area);
        } else {
            Fill(canvas, back, area);
        }
    }
    // Below the last row when every row fits.
    if (!PaintedAsCopy() && info.Vert.LastFullVisibleCell >= GetRowCount() - 1 && info.Vert.GridBoundary < ch) {
        const TColor caption = GetCaptionColor() == clNone ? clWindow : GetCaptionColor();
        // With this option the strip under the rows takes the caption look across the full width.
        // Without it, the strip starts at col0 with the data look, and the part below the captions
        // is left to the full-height fill of column 0 further down.
        if (FOptions.Contains(ovFillNonCellArea)) {
            const TRect below{0, info.Vert.GridBoundary, cw, ch};
            if (custom) kxPaintFixedGridCellBackgroundColor(this, canvas, below);
            else if (FPaintOptions->Column1Bitmap && !FPaintOptions->Column1Bitmap->GetEmpty())
                canvas->CopyRect(below, FPaintOptions->Column1Bitmap->GetCanvas(), below);
            else Fill(canvas, caption, below);
        } else {
            const TRect below{col0, info.Vert.GridBoundary, cw, ch};
            if (custom) kxPaintGridCellBackgroundColor(this, canvas, below);
            else if (FPaintOptions->HaveBackgroundForDataCells() && FPaintOptions->OrigBitmap)
                canvas->CopyRect(below, FPaintOptions->OrigBitmap->GetCanvas(), below);
            else Fill(canvas, back, below);
        }
    }
    // Inside a grid the grid's current-row background shows through.
    if (!FOptions.Contains(ovUseOwnBackgroundColors) && ParentIsGrid() && !PaintedAsCopy()) {
        // ParentIsGrid() tests by class name, so the cast is checked separately and a parent of
        // another type is passed over.
        if (auto* grid = dynamic_cast<TkxCustomDBGrid*>(GetParent())) grid->PaintActiveRowBackground(canvas, TRect{0, 0, cw, ch});
    }
    // Column 0 over the full height.
    if ((!PaintedAsCopy() && !ParentIsGrid()) || GetCaptionColor() != clNone) {
        // Skipped for a paint copy or inside a grid when no caption colour is set, so that the
        // host's background shows through the captions too.
        const TRect column{0, 0, col0, ch};
        if (custom) kxPaintFixedGridCellBackgroundColor(this, canvas, column);
        else if (FPaintOptions->Column1Bitmap && !FPaintOptions->Column1Bitmap->GetEmpty())
            canvas->CopyRect(column, FPaintOptions->Column1Bitmap->GetCanvas(), column);
        else Fill(canvas, GetCaptionColor() == clNone ? clWindow : GetCaptionColor(), column);
    }

    // The handler draws over the finished backgrounds and under the cells. What it paints behind
    // the captions survives because FillWithFixedBitmap leaves the plain colour fill out when this
    // event is assigned.
    if (OnBeforePaint) OnBeforePaint(this);
    // Pending row changes are settled before the snapshot is taken, since BuildPaintCache sizes
    // its row table by GetRowCount(). During loading the row count is not adjusted, but the flag
    // is cleared all the same.
    if (FRowsChanged) {
        FirstTimePaint();
        if (!GetComponentState().Contains(csLoading)) {
            const Integer needed = GetActiveRows();
            if (needed > 0 && needed != GetRowCount()) ApplySettings();
        }
        FRowsChanged = false;
        CalcDrawInfo(info);
    }
    // Must come after the last step that can change rows or columns and before InheritedPaint,
    // which depends on the column edges.
    BuildPaintCache();

    // From here on later steps draw over earlier ones: cells first, then row lines and separators
    // on their borders, then the decorations of the active cell, row and column.
    InheritedPaint();
    PaintRowLines();
    PaintVerticalSeparators();
    if (TkxInspectorItem* active = GetActiveItem(); active && active->GetCustomControlHighlight()) {
        TRect r = CellRect(GetCol(), GetRow());
        r.Right += 1;
        canvas->GetBrush()->SetColor(clWindowFrame);
        canvas->FrameRect(r);
    }
    const bool highlightRow = FOptions.Contains(ovHighlightActiveRow) && EffectivelyFocused();
    if (EffectivelyFocused()) {
        if (highlightRow) {
            // The indicator lines go first here because the highlight frame may share their
            // pixels. If the active row lies directly under an indicator row of height h, the
            // frame's two upper lines fall on h - 2 and h - 1, exactly where the indicator lines
            // run.
            PaintIndicatorLines();
            PaintHighlightFrame();
        } else if (GetRow() != GetTopRow()) {
            const TRect r = CellRect(GetCol(), GetRow());
            // PaintRowLines leaves the dotted line under the focused cell out. For a custom style
            // it is drawn here; otherwise a shadow line along the top edge marks the cell.
            if (FLineStyleData == ovDottedLine && custom) {
                canvas->GetPen()->SetColor(FDottedLineColor);
                kxDottedLine(canvas, TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right, r.Bottom - 1});
            } else {
                HLine(canvas, clBtnShadow, r.Left, r.Right, r.Top);
            }
        }
    }
    if (FOptions.Contains(ovActiveRecord3DLines)) PaintActiveRecordLines();
    if (!highlightRow) PaintIndicatorLines();

    // The frame reaches the window in this one step. What follows deals with live editors and
    // events and no longer adds to the picture.
    EndPainting();

    if (UseDefaultEditor(GetRow())) {
        if (TInplaceEdit* e = GetInplaceEditor(); e && e->GetVisible()) e->Invalidate();
    } else if (FCurrentCustomEdit) {
        FCurrentCustomEdit->Update();
    }
    TkxInspectorItem* active = GetActiveItem();
    // The event is raised from painting, once per change of the active item and after the frame is
    // visible. The new item is stored before the call, so a repaint caused by the handler does not
    // raise it again. During the call the canvas is still the redirected one.
    if (active != FLastActiveItem) {
        FLastActiveItem = active;
        if (OnAfterSelectCell) OnAfterSelectCell(this, active);
    }
}

void TkxDataInspector::EndPainting() {
    if (PaintedAsCopy()) return;
    const Integer cw = GetClientWidth(), ch = GetClientHeight();
    TCanvas* screen = TCustomControl::GetCanvas();
    // The area to copy falls back in steps: the update rectangle saved by WMPaint, then the
    // window's clip rectangle, then the whole client. It is then widened to the full width, so an
    // update of y 40 to 60 copies those rows from edge to edge.
    TRect band = FUpdateRect;
    if (band.IsEmpty()) band = screen->GetClipRect();
    if (band.IsEmpty()) band = TRect{0, 0, cw, ch};
    band.Left = 0;
    band.Right = cw;
    band.Bottom = std::min(band.Bottom, ch);
    // A live custom editor is kept: its pixels come back into the frame.
    if (EffectivelyFocused() && !GetComponentState().Contains(csDesigning) && FCurrentCustomEdit &&
        FCurrentCustomEdit->GetVisible() && !UseCheckbox(GetRow()) && GetRowCount() > FirstItemRow()) {
        // The control's pixels are read from the window into the bitmap, so the copy below writes
        // back what is already there and the control does not flicker. The rectangle is drawn in
        // by one pixel left and right and two at the bottom, so the surrounding lines still come
        // from the new frame.
        TRect r = CellRect(GetCol(), GetRow());
        r.Left += 1;
        r.Right -= 1;
        r.Bottom -= 2;
        FPaintBitmap->GetCanvas()->CopyRect(r, screen, r);
    }
    screen->CopyRect(band, FPaintBitmap->GetCanvas(), band);
}

// Walks the cells itself and calls DrawCell for those that are placed, inside the clip and not
// covered by an open editor. Lines are not drawn here; PaintRowLines and PaintVerticalSeparators
// add them afterwards.
void TkxDataInspector::InheritedPaint() {
    TCanvas* canvas = GetCanvas();
    const TRect clip = canvas->GetClipRect();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Boolean rtl = UseRightToLeftAlignment();
    if (rtl) ChangeOrientation(true);
    const Boolean focused = EffectivelyFocused();
    const TGridRect selection = GetSelection();
    const TInplaceEdit* editor = GetInplaceEditor();
    const bool editorShowing = editor && editor->GetVisible() && GetEditorMode();
    const Integer ch = GetClientHeight();
    // Both end indexes are inclusive, and the loops also stop at the grid's own counts. The last
    // argument adds gdFixed to the state of the cells in the range.
    auto paintRange = [&](Integer col0, Integer col1, Integer row0, Integer row1, bool fixed) {
        // Rows from row0 down to the client's edge; columns where the frame
        // placed them.
        Integer y = row0 == 0 ? 0 : info.Vert.FixedBoundary;
        for (Integer row = row0; row <= row1 && row < GetRowCount() && y < ch; ++row) {
            const Integer h = TCustomGrid::GetRowHeights(row);
            const Integer top = y, bottom = std::min(y + h, ch);
            // The position moves on before the clip test, so a skipped row still takes up its
            // height and the rows after it land correctly.
            y += h + info.Vert.EffectiveLineWidth;
            if (bottom <= clip.Top || top >= clip.Bottom || bottom <= top) continue;
            for (Integer col = col0; col <= col1 && col < GetColCount(); ++col) {
                const Integer left = FPaintCache.ColLeft[size_t(col)], right = FPaintCache.ColRight[size_t(col)];
                if (left < 0 || right <= left) continue;
                if (right <= clip.Left || left >= clip.Right) continue;
                // The open in-place editor covers this cell, so drawing beneath it would be
                // wasted.
                if (editorShowing && col == GetCol() && row == GetRow()) continue;
                TGridDrawState state;
                if (fixed) state.Include(gdFixed);
                // gdFocused goes to the whole current row, not just the current cell. DrawCell in
                // this class takes the state without a name and works out current row and column
                // itself.
                if (focused && row == GetRow()) state.Include(gdFocused);
                if (selection.Contains(col, row)) state.Include(gdSelected);
                DrawCell(col, row, TRect{left, top, right, bottom}, state);
            }
        }
    };
    const Integer lastRow = GetRowCount() - 1, lastCol = GetColCount() - 1;
    const Integer fixedRows = GetFixedRows(), fixedCols = GetFixedCols();
    try {
        // The grid has no fixed columns: the caption column paints with
        // the scrolling cells.
        if (fixedRows > 0 && fixedCols > 0) paintRange(0, fixedCols - 1, 0, fixedRows - 1, true);
        if (fixedRows > 0) paintRange(0, lastCol, 0, fixedRows - 1, true);
        if (fixedCols > 0) paintRange(0, fixedCols - 1, GetTopRow(), lastRow, true);
        paintRange(0, lastCol, GetTopRow(), lastRow, false);
    } catch (...) {
        // An event handler called from DrawCell may throw. The mirror is taken off before the
        // exception travels on, or the next drawing on this canvas would come out reversed.
        if (rtl) ChangeOrientation(false);
        throw;
    }
    if (rtl) ChangeOrientation(false);
}

// ---- cells

void TkxDataInspector::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
    // Outside a composed frame, caption cells and check box rows are not drawn one by one. A paint
    // copy passes this test, because Paint sets the flag for it too.
    if (!FPaintingToBitmap && (ACol == 0 || UseCheckbox(ARow))) return;
    TCanvas* canvas = GetCanvas();
    const Boolean custom = CustomStyleNow();
    // With the indicator row enabled, grid row 0 belongs to it and has no item, so it is finished
    // here before the item lookup.
    if (FIndicatorRow->GetEnabled() && ARow == 0) {
        canvas->SetFont(FCaptionFont.get());
        // One pixel is left free on both sides for the vertical lines, unless these are hidden and
        // the background can run through.
        const Integer inset = FOptions.Contains(ovHideVertFixedLines) ? 0 : 1;
        TRect r{ARect.Left + inset, ARect.Top, ARect.Right - inset, ARect.Bottom};
        if (FPaintOptions->Row1Bitmap && !FPaintOptions->Row1Bitmap->GetEmpty() && !custom) {
            canvas->CopyRect(r, FPaintOptions->Row1Bitmap->GetCanvas(), r);
        } else {
            TRect f{ARect.Left + 1, ARect.Top, ARect.Right - 1, ARect.Bottom + 1};
            if (custom) kxPaintFixedGridCellBackgroundColor(this, canvas, f);
            else Fill(canvas, FIndicatorRow->GetColor(), f);
        }
        DisplayIndicatorCell(ACol, ARect);
        return;
    }
    TkxInspectorItem* item = GetItemByRow(ARow);
    // A row without an item keeps the background that Paint has already laid down.
    if (!item) return;

    // With several data columns, column n shows buffered record n - 1. A single data column simply
    // shows the current record, so the data link is not moved for it.
    const bool multi = (FDataLink->GetActive() && ACol > 1) || (ACol == 1 && GetColCount() > 2);
    Integer savedRecord = -1;
    if (ACol > 0 && multi) {
        const Integer records = BufferedRecords();
        // Columns beyond the buffered records are blanked. With 2 records, columns 1 and 2 are
        // drawn, while for column 3 the test 3 - 1 >= 2 holds and it receives background only.
        if ((records == 0 && ACol > 1) || ACol - 1 >= records) {
            TRect r{ARect.Left - 1, ARect.Top, ARect.Right - 1, ARect.Bottom};
            if (FPaintOptions->HaveBackgroundForDataCells() && FPaintOptions->OrigBitmap && !custom)
                canvas->CopyRect(r, FPaintOptions->OrigBitmap->GetCanvas(), r);
            else Fill(canvas, GetColor(), r);
            return;
        }
        // The link is moved to this column's record so that the field reads below return its
        // values. The former position is kept for the guard that follows.
        savedRecord = FDataLink->GetActiveRecord();
        FDataLink->SetActiveRecord(ACol - 1);
    }
    // Puts the data link back on every return below, and also when a handler throws. A saved value
    // of -1 means it was not moved. The activity test covers a data set closed by a handler in the
    // meantime.
    struct TRestore {
        TkxDataInspectorDataLink* Link;
        Integer Saved;
        ~TRestore() {
            if (Saved >= 0 && Link->GetActive()) Link->SetActiveRecord(Saved);
        }
    } restore{FDataLink.get(), savedRecord};

    if (ACol == 0) {
        // The caption cell.
        canvas->SetFont(FCaptionFont.get());
        canvas->GetBrush()->SetColor(GetCaptionColor());
        // In a paint copy the host's text colour is used only if the captions have no colour of
        // their own; on their own background they keep the caption font's colour.
        if (PaintedAsCopy() && FPaintCopyTextColor != clNone)
            canvas->GetFont()->SetColor(GetCaptionColor() == clNone ? FPaintCopyTextColor : FCaptionFont->GetColor());
        TRect caption = ARect;
        // The text begins one indent to the right of the item's own button column: with a scaled
        // indent of 20, a level 1 caption starts 40 pixels in and its button is centred near 31.
        caption.Left = ARect.Left + ScalePixels(FCaptionIndent) * (item->GetLevel() + 1);
        caption.Top = ARect.Top + 1;
        // DT_CALCRECT writes the measured size into the rectangle it is given, so a copy is passed
        // and the real caption area stays intact.
        TRect measure = caption;
        DrawText(canvas->GetHandle(), item->GetCaption(), measure, DT_CALCRECT | DT_END_ELLIPSIS | DT_NOPREFIX);
        // The remaining height is shared out above and below. In a cell 22 high the caption area
        // is 21; with text 13 high the top moves down by (21 - 13 - 2) / 2 = 3.
        if (FOptions.Contains(ovCenterCaptionVert))
            caption.Top += (caption.Height() - measure.Height() - 2) / 2;
        const TRect back{ARect.Left, ARect.Top, ARect.Right - 1, ARect.Bottom};
        if (custom) kxPaintFixedGridCellBackgroundColor(this, canvas, back);
        else FillWithFixedBitmap(back, ARow);
        Boolean defaultText = true;
        DoDrawCaptionCell(item, ARow == GetRow(), defaultText, caption, ARect);
        if (defaultText) {
            canvas->GetBrush()->SetStyle(bsClear);
            // Right-to-left text has to pass through WriteTextLines, which lifts the mirror. Under
            // a custom style captions are left-justified whatever alignment the item has.
            if (custom || UseRightToLeftAlignment()) {
                WriteTitleLines(canvas, caption, 0, 0, item->GetCaption(),
                                custom ? taLeftJustify : item->GetAlignment(), {wtoTransparent, wtoEllipsis});
            } else {
                TRect r = caption;
                DrawText(canvas->GetHandle(), item->GetCaption(), r, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
            }
            canvas->GetBrush()->SetStyle(bsSolid);
        }
        // Runs while the caption font is still selected, which ButtonPt relies on for its height.
        // Items without a visible child get no button.
        if (item->HaveVisibleItem()) PaintExpandButton(item, ARect);
        PaintLines(item);
        return;
    }

    // A data cell.
    canvas->SetFont(GetFont());
    if (PaintedAsCopy() && FPaintCopyTextColor != clNone) canvas->GetFont()->SetColor(FPaintCopyTextColor);
    canvas->GetBrush()->SetColor(GetColor());
    const bool currentCol = ACol == GetCol();
    if (GetComponentState().Contains(csDesigning) && ARow == GetRow()) canvas->FillRect(ARect);
    TField* field = item->GetField();
    const bool fieldActive = field && field->GetDataSet() && field->GetDataSet()->GetActive();
    String text = fieldActive ? field->GetDisplayText() : item->GetEditText();
    // Inside a grid these fills are left out so the grid's row background stays visible. Elsewhere
    // the first match wins: alternating rows, then the active record's colour or bitmap, then the
    // general data bitmap.
    if (!ParentIsGrid()) {
        // The parity is that of the grid row, so a row keeps its shade while scrolling. With an
        // indicator row in row 0 and items from row 1, the first item is a shaded one.
        const bool alternating = ARow % 2 == 1 && FPaintOptions->GetAlternatingRowColor() != clNone &&
                                 FPaintOptions->GetAlternatingRowRegions().Contains(
                                     currentCol ? arrActiveDataColumn : arrDataColumns);
        if (alternating) {
            TRect r{ARect.Left, ARect.Top, ARect.Right - 1, ARect.Bottom};
            // With the data lines hidden, the fill reaches one pixel further left to cover the
            // place where the line would be.
            if (FOptions.Contains(ovHideVertDataLines)) r.Left -= 1;
            FillWithAlternatingRowBitmap(r);
        } else if (currentCol && FPaintOptions->GetActiveRecordColor() != clNone) {
            if (FPaintOptions->ActiveRecordBitmap && !FPaintOptions->ActiveRecordBitmap->GetEmpty() && !custom)
                canvas->CopyRect(ARect, FPaintOptions->ActiveRecordBitmap->GetCanvas(), ARect);
            else Fill(canvas, FPaintOptions->GetActiveRecordColor(), ARect);
        } else if (FPaintOptions->HaveBackgroundForDataCells() && FPaintOptions->OrigBitmap && !custom) {
            canvas->CopyRect(ARect, FPaintOptions->OrigBitmap->GetCanvas(), ARect);
        }
    }
    // Set before the event is raised, so a handler can tell from the item whether the column being
    // painted is the current one.
    item->ActiveRecord = currentCol;
    Boolean defaultDrawing = true;
    TRect eventRect = ARect;
    // The event gets the cell without its bottom pixel row, which PaintRowLines may later draw
    // over.
    eventRect.Bottom -= 1;
    DoDrawDataCell(item, ARow == GetRow(), defaultDrawing, eventRect);
    if (!defaultDrawing) return;
    DoCalcDataPaintText(item, text);

    TWinControl* control = item->GetCustomControl();
    if (control && item->GetCustomControlAlwaysPaints()) {
        // When the control itself is visible in this cell it needs no painted image; EndPainting
        // carries its pixels over from the window.
        const bool liveHere = FCurrentCustomEdit == control && control->GetVisible() && ACol == GetCol() &&
                              ARow == GetRow() && EffectivelyFocused();
        if (!liveHere) {
            Boolean canShow = true;
            // A handler can refuse the image. The cell then goes on to the memo and check box
            // tests below, but ends before the plain text.
            DoOnCanShowCustomControl(item, canShow);
            if (canShow) {
                PaintCustomControl(item, ARect);
                return;
            }
        }
    }

    const bool focusedCell = currentCol && ARow == GetRow() && EffectivelyFocused();
    // The focused cell is filled to stand out only among several data columns. With a single one,
    // just a custom style paints an active background. Cells with a custom control are exempt.
    if (focusedCell && GetColCount() > 2 && !control) {
        if (custom) {
            kxPaintActiveGridCellBackgroundColor(this, canvas, ARect);
        } else {
            Fill(canvas, clHighlight, TRect{ARect.Left + 1, ARect.Top, ARect.Right - 1, ARect.Bottom - 1});
            canvas->GetFont()->SetColor(clHighlightText);
        }
    } else if (focusedCell && custom && GetColCount() == 2 && !control) {
        kxPaintActiveGridCellBackgroundColor(this, canvas, ARect);
    }

    if (fieldActive && IsMemoLike(field)) {
        TRect r = ARect;
        canvas->GetBrush()->SetStyle(bsClear);
        UINT flags = DT_END_ELLIPSIS | DT_NOPREFIX;
        if (item->GetWordWrap()) flags |= DT_WORDBREAK;
        // Memos are drawn from the field's full string, and break into lines only if the item
        // allows word wrap.
        DrawText(canvas->GetHandle(), field->GetAsString(), r, flags);
        canvas->GetBrush()->SetStyle(bsSolid);
        return;
    }
    if (item->GetPickList()->GetItems()->GetCount() > 0 && item->GetPickList()->GetDisplayAsCheckbox()) {
        PaintCheckbox(item, ACol, ARow, ARect);
        return;
    }
    // Reached when the control is live in this cell or its image was refused. Plain text is left
    // out in both cases.
    if (control && item->GetCustomControlAlwaysPaints()) return;

    if (!item->UseDefaultComboBox()) {
        // A combo box with a map list turns the stored value into its display form. An unbound
        // item supplies its edit text as the stored value.
        if (auto* combo = dynamic_cast<TkxDBComboBox*>(control); combo && combo->GetMapList()) {
            const String raw = !field ? item->GetEditText() : FDataLink->GetActive() ? field->GetAsString() : String();
            text = combo->GetComboDisplay(raw);
        }
    } else if (!field) {
        text = item->GetMappedPaintText(item->GetEditText());
    } else if (FDataLink->GetActive() || fieldActive) {
        // With a map list the raw field value is looked up, since the map is keyed by stored
        // values; without one the field's formatted display text is used.
        text = item->GetPickList()->GetMapList() ? item->GetMappedPaintText(field->GetAsString())
                                                 : field->GetDisplayText();
    } else {
        text = item->GetMappedPaintText(String());
    }
    TkxWriteTextOptions options{wtoTransparent};
    if (item->GetWordWrap()) options.Include(wtoWordWrap);
    if (!item->GetEnabled()) {
        // With themes active the text writer draws the disabled look; without them the grey has to
        // be set on the font here.
        if (UseThemesNow()) options.Include(wtoDisabledText);
        else canvas->GetFont()->SetColor(clGrayText);
    }
    WriteTextLines(canvas, ARect, 0, 0, text, item->GetAlignment(), options);
}

// Draws a control's picture into a cell by having the control paint itself into the frame's device
// context. One control can serve many cells this way without being moved to them.
void TkxDataInspector::PaintCustomControl(TkxInspectorItem* Item, const TRect& ARect) {
    TWinControl* control = Item->GetCustomControl();
    InitCustomEdit(Item, control);
    // A control without a data binding has no source for its text, so the item's text is pushed
    // in. The window handle is created first.
    if (Item->GetDataField().empty() || !Item->GetEffectiveDataSource()) {
        control->HandleNeeded();
        if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetText(Item->GetEditText());
    }
    // Two pixels of width and one of height are kept back for the cell's lines: a cell 100 by 20
    // gives a control of 98 by 19. The size is changed only if it differs, which avoids needless
    // resizing from cell to cell.
    const Integer w = ARect.Width() - 2, h = ARect.Height() - 1;
    if (control->GetWidth() != w || control->GetHeight() != h) control->SetBounds(control->GetLeft(), control->GetTop(), w, h);
    TCanvas* canvas = GetCanvas();
    canvas->Lock();
    HDC dc = canvas->GetHandle();
    const Integer oldMode = SetBkMode(dc, TRANSPARENT);
    const Integer saved = SaveDC(dc);
    // csPaintCopy tells the control that it is painting an image for another surface; the
    // inspector honours the same state in its own Paint.
    control->SetControlState(control->GetControlState() + TControlState{csPaintCopy});
    // Undoes the changes below even if the control throws while painting. RestoreDC takes back the
    // shifted origin, the clip and, in right-to-left layout, the mapping, which is why SaveDC has
    // to precede them.
    struct TRestore {
        TWinControl* Control;
        TCanvas* Canvas;
        HDC DC;
        Integer Saved, OldMode;
        ~TRestore() {
            RestoreDC(DC, Saved);
            Control->SetControlState(Control->GetControlState() - TControlState{csPaintCopy});
            SetBkMode(DC, OldMode);
            Canvas->Unlock();
        }
    } restore{control, canvas, dc, saved, oldMode};
    TPoint origin{ARect.Left + 1, ARect.Top};
    if (UseRightToLeftAlignment()) {
        // The control must not be drawn mirrored, so plain coordinates are used and the cell is
        // converted: with a client width of 200 and a right edge of 150, the image starts at 50.
        // RestoreDC later brings the mirror back.
        ChangeOrientation(false);
        origin = TPoint{GetClientWidth() - ARect.Right, ARect.Top};
    }
    // Moves the origin so that the control's own (0, 0) falls on the cell. The clip rectangle
    // after it is given in these shifted coordinates, so the two calls cannot be swapped.
    OffsetWindowOrgEx(dc, -origin.X, -origin.Y, nullptr);
    IntersectClipRect(dc, 0, 0, w, h);
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // WM_PAINT with a device context covers the control's own surface; its visible child windows
    // are painted one by one at their offsets. Controls without a window are passed over.
    for (Integer i = 0; i < control->GetControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(control->GetControls(i));
        if (child && child->GetVisible()) child->PaintTo(dc, child->GetLeft(), child->GetTop());
    }
}

void TkxDataInspector::PaintCheckbox(TkxInspectorItem* Item, Integer ACol, Integer ARow, const TRect& ARect) {
    TCanvas* canvas = GetCanvas();
    TRect box = CheckboxRect(ARect, Item);
    TField* field = Item->GetField();
    const String value = field && field->GetDataSet() && field->GetDataSet()->GetActive() ? field->GetEditText()
                                                                                          : Item->GetEditText();
    // The first pick list entry stands for checked, and a value that differs from it shows as
    // unchecked. The list must not be empty, which DrawCell tests before calling.
    const bool checked = value == Item->GetPickList()->GetItems()->GetStrings(0);
    if (!UseThemesNow()) {
        UINT state = DFCS_BUTTONCHECK;
        if (checked) state |= DFCS_CHECKED;
        if (!Item->GetEnabled()) state |= DFCS_INACTIVE;
        DrawFrameControl(canvas->GetHandle(), box, DFC_BUTTON, state);
        return;
    }
    bool hot = false;
    if (!PaintedAsCopy() && ACol == GetCol() && HandleAllocated()) {
        TPoint p;
        GetCursorPos(p);
        const TPoint local = ScreenToClient(p);
        // The whole cell reacts to the mouse, not just the box. The right and bottom edges are
        // exclusive, so neighbouring cells cannot both claim the pointer. The cell is remembered
        // in FHotCell.
        hot = local.X >= ARect.Left && local.X < ARect.Right && local.Y >= ARect.Top && local.Y < ARect.Bottom;
        if (hot) FHotCell = {ACol, ARow};
    }
    TThemedButton element;
    // Read-only and disabled come before hot, so a box that cannot be changed does not light up
    // under the pointer.
    if (Item->GetReadOnly() || !Item->GetEnabled())
        element = checked ? tbCheckBoxCheckedDisabled : tbCheckBoxUncheckedDisabled;
    else if (hot) element = checked ? tbCheckBoxCheckedHot : tbCheckBoxUncheckedHot;
    else element = checked ? tbCheckBoxCheckedNormal : tbCheckBoxUncheckedNormal;
    // At higher resolutions the size comes from the check box class, with 13 by 13 as the starting
    // value, and the box is centred again. With a centre of 50 and a height of 19 it spans 41 to
    // 60.
    if (ScreenPPI() > 96) {
        Integer w = 13, h = 13;
        TkxCustomCheckBox::GetCheckSize(w, h);
        const Integer cy = (ARect.Top + ARect.Bottom) / 2;
        box = TRect{box.Left, cy - h / 2, box.Left + w, cy - h / 2 + h};
    }
    TCustomStyleServices* style = StyleServices();
    style->DrawElement(canvas->GetHandle(), style->GetElementDetails(element), box);
}

void TkxDataInspector::PaintExpandButton(TkxInspectorItem* Item, const TRect& ARect) {
    TCanvas* canvas = GetCanvas();
    const TPoint p = ButtonPt(ARect, Item);
    // The item keeps the point where its button was last painted, in client coordinates.
    Item->ButtonPoint = p;
    TBitmap* glyph = Item->GetExpanded() ? FButtonOptions->GetCollapseGlyph() : FButtonOptions->GetExpandGlyph();
    if (!glyph->GetEmpty()) {
        const Integer w = ScalePixels(glyph->GetWidth());
        // The height is limited to the row, less one pixel for its line, so that a tall glyph does
        // not spill into the next row.
        const Integer h = std::min(ScalePixels(glyph->GetHeight()), ARect.Height() - 1);
        // The two formulas differ only for even heights. With p.Y = 10 and a height of 10, centred
        // captions give 6 and the others 5; with a height of 9 both give 6.
        const Integer top = FOptions.Contains(ovCenterCaptionVert) ? p.Y - (h - 1) / 2 : p.Y - h / 2;
        const TRect dest{p.X - w / 2, top, p.X - w / 2 + w, top + h};
        if (FButtonOptions->GetTransparentGlyphs()) {
            glyph->SetTransparent(true);
            if (ScreenPPI() > 96) canvas->StretchDraw(dest, glyph);
            else canvas->Draw(dest.Left, dest.Top, glyph);
        } else {
            canvas->CopyRect(dest, glyph->GetCanvas(), TRect{0, 0, glyph->GetWidth(), glyph->GetHeight()});
        }
        return;
    }
    const Integer ppi = ScreenPPI();
    // Scales the half size of 5 with rounding to the nearest pixel: 120 dots per inch gives 648 /
    // 96 = 6, 144 gives 768 / 96 = 8. At A = 5 the box below is 9 by 9 pixels, an odd size that
    // leaves a middle pixel for the sign.
    const Integer A = ppi >= 97 ? (5 * ppi + 48) / 96 : 5;
    const TRect box{p.X - A, p.Y - A + 1, p.X + A - 1, p.Y + A};
    if (UseThemesNow()) {
        TCustomStyleServices* style = StyleServices();
        style->DrawElement(canvas->GetHandle(),
                           style->GetElementDetails(Item->GetExpanded() ? ttGlyphOpened : ttGlyphClosed), box);
        return;
    }
    Fill(canvas, clWindow, box);
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(box);
    const Integer cx = (box.Left + box.Right) / 2 - (box.Width() % 2 == 0 ? 1 : 0) + (box.Width() % 2 == 0 ? 1 : 0);
    const Integer cy = (box.Top + box.Bottom) / 2;
    // The end coordinate is exclusive, so the bar is five pixels long and centred on cx. A
    // collapsed item gets the upright bar as well, turning the minus into a plus.
    HLine(canvas, clBlack, cx - 2, cx + 3, cy);
    if (!Item->GetExpanded()) VLine(canvas, clBlack, cx, cy - 2, cy + 3);
}

// Draws the part of the tree that crosses one caption cell; the pieces of neighbouring rows join
// up because they share the same x positions. It relies on the caption font that DrawCell has
// selected, since ButtonPt measures text.
void TkxDataInspector::PaintLines(TkxInspectorItem* Item) {
    if (!FOptions.Contains(ovShowTreeLines)) return;
    const Integer row = GetRowByItem(Item);
    if (row < 0) return;
    const TRect cell = CellRect(0, row);
    if (cell.IsEmpty()) return;
    TCanvas* canvas = GetCanvas();
    auto vertical = [&](Integer x, Integer y1, Integer y2) {
        VLine(canvas, clBlack, x, y1, y2);
        VLine(canvas, clWhite, x + 1, y1, y2);
    };
    auto horizontal = [&](Integer x1, Integer x2, Integer y) {
        HLine(canvas, clBlack, x1, x2, y);
        HLine(canvas, clWhite, x1, x2, y + 1);
    };
    const TPoint own = ButtonPt(cell, Item);
    const Integer seven = ScalePixels(7);
    // The stub from below the button to the cell's bottom edge meets the line that the first child
    // draws at its parent's column.
    if (Item->GetExpanded() && Item->HaveVisibleItem()) vertical(own.X - 1, own.Y + seven, cell.Bottom);
    const Integer midY = FOptions.Contains(ovCenterCaptionVert) ? (cell.Top + cell.Bottom) / 2 : own.Y;
    // Climbs from the item to the root. In the item's own step the line runs to the middle, or on
    // to the bottom if a sibling follows. Higher up, a line is drawn only where that ancestor has
    // a following sibling. For a last child whose parent has one, the parent's column ends halfway
    // and the grandparent's column runs through.
    for (TkxInspectorItem* i = Item; i && i->ParentItem; i = i->ParentItem) {
        const TPoint parent = ButtonPt(cell, i->ParentItem);
        const bool hasNext = i->GetNextSibling(true) != nullptr;
        if (i == Item) vertical(parent.X - 1, cell.Top, hasNext ? cell.Bottom : midY);
        else if (hasNext) vertical(parent.X - 1, cell.Top, cell.Bottom);
    }
    if (Item->ParentItem) {
        const TPoint parent = ButtonPt(cell, Item->ParentItem);
        const Integer captionLeft = cell.Left + ScalePixels(FCaptionIndent) * (Item->GetLevel() + 1);
        // The branch stops short of the button if there is one, otherwise just before the caption
        // text.
        const Integer end = Item->HaveVisibleItem() ? own.X - seven : captionLeft - 1;
        horizontal(parent.X - 1, end, midY);
    }
}

void TkxDataInspector::DisplayIndicatorCell(Integer ACol, const TRect& ARect) {
    Boolean defaultDrawing = true;
    if (OnDrawIndicatorCell) OnDrawIndicatorCell(this, ACol, ARect, defaultDrawing);
    // A handler that clears the flag replaces both the caption and the record mark; the cell's
    // background has already been painted by DrawCell.
    if (!defaultDrawing) return;
    TCanvas* canvas = GetCanvas();
    if (ACol == 0 && !FIndicatorRow->GetCaption().empty()) {
        TRect r{ARect.Left, ARect.Top + 1, ARect.Right, ARect.Bottom};
        if (FIndicatorRow->GetTextAlignment() == taLeftJustify) r.Left += FCaptionIndent;
        canvas->GetBrush()->SetStyle(bsClear);
        UINT flags = DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE;
        if (FIndicatorRow->GetTextAlignment() == taCenter) flags |= DT_CENTER;
        else if (FIndicatorRow->GetTextAlignment() == taRightJustify) flags |= DT_RIGHT;
        DrawText(canvas->GetHandle(), FIndicatorRow->GetCaption(), r, flags);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    // The mark appears in one column only: active record 0 belongs to data column 1, so the
    // numbers differ by one.
    if (!FDataLink->GetActive() || ACol != FDataLink->GetActiveRecord() + 1) return;
    TDataSet* ds = FDataLink->GetDataSet();
    const TDataSetState st = ds ? ds->GetState() : dsInactive;
    // The numbers are positions in the shared image list, so they must follow the loading order in
    // InitIndicators. States other than edit and insert show the arrow, including the case without
    // a data set.
    const Integer index = st == dsEdit ? 1 : st == dsInsert ? 2 : 0;
    const Integer ppi = ScreenPPI();
    if (CustomStyleNow() && ppi <= 96) {
        TCustomStyleServices* style = StyleServices();
        const TThemedGrid element = index == 1 ? tgIndicatorEdit : index == 2 ? tgIndicatorInsert : tgIndicatorArrow;
        style->DrawElement(canvas->GetHandle(), style->GetElementDetails(element), ARect);
        return;
    }
    if (index == 0 && ppi > 96) {
        // Above 96 dots per inch the browse mark is a drawn triangle.
        TColor color = clWindowText;
        if (CustomStyleNow()) color = StyleServices()->GetStyleFontColor(sfGridItemNormal);
        // The triangle points down and is twice as wide as it is high: with h = 8 the upper edge
        // is 16 wide and the tip lies 8 below it. A low cell limits the height.
        const Integer h = std::min(ScalePixels(6), ARect.Height());
        const Integer w = h * 2;
        const Integer cx = (ARect.Left + ARect.Right) / 2;
        const Integer top = ARect.Top + (ARect.Height() - h) / 2;
        canvas->GetBrush()->SetColor(color);
        canvas->GetPen()->SetColor(color);
        canvas->Polygon({TPoint{cx - w / 2, top}, TPoint{cx + w / 2, top}, TPoint{cx, top + h}});
        return;
    }
    TImageList* images = kxInspectorIndicators();
    // The list is missing until someone has called kxInspectorUsesBitmap; the mark is then left
    // out.
    if (!images) return;
    if (HiResOn() && ppi > 96) {
        // Dividing by 11 tells how far the loaded image is already enlarged. At 144 dots per inch
        // the 11 pixel image gets factor 1.5 and becomes 16 wide after truncation; at 192 the 22
        // pixel image gets factor 1.0 and is not stretched again.
        const Double factor = ppi / (images->GetWidth() / 11.0 * 96.0);
        const Integer w = Integer(images->GetWidth() * factor), h = Integer(images->GetHeight() * factor);
        const TRect r{(ARect.Left + ARect.Right - w) / 2, (ARect.Top + ARect.Bottom - h) / 2,
                      (ARect.Left + ARect.Right - w) / 2 + w, (ARect.Top + ARect.Bottom - h) / 2 + h};
        kxDrawScaledImage2(canvas, r, images, index, factor);
        return;
    }
    const Integer x = std::max(0, (ARect.Left + ARect.Right - images->GetWidth()) / 2);
    const Integer y = ARect.Top + (ARect.Height() - images->GetHeight()) / 2;
    images->Draw(canvas, x, y, index);
}

// ---- lines

void TkxDataInspector::PaintRowLines() {
    TCanvas* canvas = GetCanvas();
    const Integer ch = GetClientHeight();
    const Integer col0 = TCustomGrid::GetColWidths(0);
    const Boolean focused = EffectivelyFocused();
    const bool highlight = FOptions.Contains(ovHighlightActiveRow) && focused;
    const Integer records = std::max(1, BufferedRecords());
    // Columns without a record get no row lines. With 4 columns and 2 records the lines stop after
    // column 2; the minimum of one record keeps column 1 lined when no data is present.
    const Integer dataCols = GetColCount() > 2 ? std::min(GetColCount() - 1, records) : GetColCount() - 1;
    Integer y = FIndicatorRow->GetEnabled() && GetRowCount() > 1 ? TCustomGrid::GetRowHeights(0) : 0;
    const Integer firstRow = std::max(GetTopRow(), FirstItemRow());
    // The loop goes one step past the last row so that the lower edge of the grid gets its line
    // too. In that extra step the row index has no height, so code that reads a height has to be
    // kept from running when last is set. Inside a grid the closing step is dropped.
    for (Integer row = firstRow; row <= GetRowCount(); ++row) {
        if (ParentIsGrid() && row == GetRowCount()) break;
        if (y > ch) break;
        const bool last = row == GetRowCount();
        const bool underIndicator = FIndicatorRow->GetEnabled() && row == FirstItemRow();
        const bool aboveHighlighted = highlight && row == GetRow();
        const bool belowHighlighted = highlight && row == GetRow() + 1;
        // A 3D line is a pair: dark on the last pixel of the row above, light on the first pixel
        // of this one. Under the indicator row the dark half is left out. Caption lines next to
        // the highlighted row are skipped because PaintHighlightFrame draws there.
        auto threeD = [&](TColor dark, Integer x1, Integer x2, bool caption) {
            if (underIndicator) {
                if (!caption) HLine(canvas, clBtnHighlight, x1, x2, y);
                return;
            }
            if (aboveHighlighted && caption) return;
            if (belowHighlighted && caption) return;
            HLine(canvas, dark, x1, x2, y - 1);
            if (!aboveHighlighted) HLine(canvas, clBtnHighlight, x1, x2, y);
        };
        auto lines = [&](TkxDataInspectorLineStyle style, Integer x1, Integer x2, bool caption, Integer col) {
            switch (style) {
            case ovNoLines:
                // Even without lines the grid is closed at the bottom, and the current cell is
                // marked by a silver line along its upper and lower edge.
                if (last) {
                    HLine(canvas, clBtnShadow, x1, x2, y - 1);
                    HLine(canvas, clBtnHighlight, x1, x2, y);
                } else if (!caption && col == GetCol() && !PaintedAsCopy() && row == GetRow()) {
                    HLine(canvas, clSilver, x1, x2, y);
                    HLine(canvas, clSilver, x1, x2, y + TCustomGrid::GetRowHeights(row) - 1);
                }
                break;
            case ovDottedLine:
                if (caption && aboveHighlighted) break;
                if (!caption && underIndicator) {
                    HLine(canvas, col == GetCol() && FOptions.Contains(ovActiveRecord3DLines) ? clBtnShadow
                                                                                               : clBtnHighlight,
                          x1, x2, y);
                    break;
                }
                // The line under the focused cell is left out here; Paint decides how that cell is
                // marked.
                if (!caption && focused && col == GetCol() && row == GetRow() + 1) break;
                canvas->GetPen()->SetColor(FDottedLineColor);
                kxDottedLine(canvas, TPoint{x1, y - 1}, TPoint{x2, y - 1});
                break;
            case ovLight3DLine: threeD(clBtnShadow, x1, x2, caption); break;
            case ovDark3DLine: threeD(clBlack, x1, x2, caption); break;
            case ovButtonLine:
                if (last) break;
                {
                    const Integer h = TCustomGrid::GetRowHeights(row);
                    // Swapping light and dark makes the cell look pressed in. For a caption this
                    // takes the row highlight, for a data cell the focus and the current column.
                    const bool sunken = row == GetRow() && (caption ? highlight : focused && col == GetCol());
                    HLine(canvas, sunken ? clBlack : clBtnHighlight, x1, x2, y);
                    HLine(canvas, sunken ? clBtnHighlight : clBtnShadow, x1, x2, y + h - 2);
                    HLine(canvas, sunken ? clBtnHighlight : clBlack, x1, x2, y + h - 1);
                }
                break;
            }
        };
        if (col0 > 0) lines(FLineStyleCaption, 0, col0, true, 0);
        for (Integer c = 1; c <= dataCols; ++c) {
            Integer x1 = FPaintCache.Valid ? FPaintCache.ColLeft[size_t(c)] : -1;
            Integer x2 = FPaintCache.Valid ? FPaintCache.ColRight[size_t(c)] : -1;
            // A column that has no place in the snapshot gets a computed position, assuming that
            // the data columns before it are as wide as column 1.
            if (x1 < 0) {
                x1 = col0 + (c - 1) * TCustomGrid::GetColWidths(1);
                x2 = x1 + TCustomGrid::GetColWidths(c);
            }
            lines(FLineStyleData, x1, x2, false, c);
        }
        if (FLineStyleData == ovButtonLine && !last) {
            const Integer h = TCustomGrid::GetRowHeights(row);
            for (Integer x : {col0, col0 + TCustomGrid::GetColWidths(1)}) {
                VLine(canvas, clBtnShadow, x - 1, y, y + h);
                VLine(canvas, clBtnHighlight, x, y, y + h);
            }
        }
        // Leaves before the height of a row that does not exist would be read.
        if (last) break;
        y += TCustomGrid::GetRowHeights(row);
    }
}

void TkxDataInspector::PaintVerticalSeparators() {
    // If both kinds of vertical lines are hidden, the closing line at the right edge is dropped as
    // well.
    if (FOptions.Contains(ovHideVertFixedLines) && FOptions.Contains(ovHideVertDataLines)) return;
    TCanvas* canvas = GetCanvas();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer bottom = std::min(info.Vert.GridBoundary, GetClientHeight());
    const Integer indicatorBottom = FIndicatorRow->GetEnabled() && GetRowCount() > 1 ? TCustomGrid::GetRowHeights(0) : 0;
    // With the fixed lines hidden the separators begin below the indicator row; with no indicator
    // row that is 0.
    const Integer top = FOptions.Contains(ovHideVertFixedLines) ? indicatorBottom : 0;
    const Integer records = BufferedRecords();
    const bool grid = ParentIsGrid();
    Integer x = TCustomGrid::GetColWidths(0);
    for (Integer c = 1; c < GetColCount(); ++c) {
        const bool hasRecord = GetColCount() == 2 || c - 1 < records;
        Integer end = bottom;
        // For a hidden or empty column the separator is cut down to the indicator row. The line
        // between captions and data is kept at full length when there are more than two data
        // columns. If the fixed lines are hidden too, end equals top and the test below drops the
        // line.
        if ((FOptions.Contains(ovHideVertDataLines) || !hasRecord) && !(c == 1 && GetColCount() > 3))
            end = indicatorBottom;
        if (end > top) {
            if (grid && FLineStyleData == ovDottedLine) {
                canvas->GetPen()->SetColor(FDottedLineColor);
                kxDottedLine(canvas, TPoint{x - 1, top}, TPoint{x - 1, end});
            } else {
                VLine(canvas, grid ? clBtnShadow : clBlack, x - 1, top, end);
                if (FLineStyleData != ovButtonLine) VLine(canvas, clBtnHighlight, x, top, end);
            }
        }
        x += TCustomGrid::GetColWidths(c);
    }
    if (!grid) {
        // The closing edge runs the full height only if the last column holds a record; otherwise
        // it ends with the indicator row. x is by now the sum of the column widths.
        const bool all = GetColCount() == 2 || records >= GetColCount() - 1;
        const Integer end = all ? bottom : indicatorBottom;
        VLine(canvas, clBtnShadow, x - 2, 0, end);
        VLine(canvas, clBtnHighlight, x - 1, 0, end);
    }
}

void TkxDataInspector::PaintIndicatorLines() {
    // With fewer than two rows there is no item row below the indicator, and no lines are drawn.
    if (!FIndicatorRow->GetEnabled() || GetRowCount() < 2) return;
    TCanvas* canvas = GetCanvas();
    const Integer h = TCustomGrid::GetRowHeights(0);
    const Integer records = BufferedRecords();
    Integer x = 0, lastRight = 0;
    for (Integer c = 0; c < GetColCount(); ++c) {
        const Integer w = TCustomGrid::GetColWidths(c);
        const bool record = c > 0 && (GetColCount() == 2 || c - 1 < records);
        // Above a column with a record the line stops one pixel short, which leaves the separator
        // at its right edge uncut.
        const Integer right = record ? x + w - 1 : x + w;
        if (!(record && FOptions.Contains(ovHideVertFixedLines))) HLine(canvas, clBtnHighlight, x, right, 0);
        HLine(canvas, clBtnHighlight, x, right, h - 1);
        x += w;
        lastRight = x;
    }
    // The lower edge is a black line with the light one directly under it: for a row 20 high they
    // lie at y 18 and 19.
    HLine(canvas, clBlack, 0, lastRight, h - 2);
}

void TkxDataInspector::PaintHighlightFrame() {
    const TRect r = CellRect(0, GetRow());
    if (r.IsEmpty()) return;
    TCanvas* canvas = GetCanvas();
    // In mirrored layout the frame is drawn across the whole client width instead of up to the
    // last column's edge.
    const Integer right = UseRightToLeftAlignment() ? GetClientWidth() : CellRect(GetColCount() - 1, GetRow()).Right;
    // The frame surrounds the row from outside: for a row from y 40 to 60 the lines lie at 38, 39,
    // 59 and 60. PaintRowLines leaves its caption lines out at both borders so that they do not
    // compete.
    HLine(canvas, clBtnShadow, 0, right, r.Top - 2);
    HLine(canvas, clBlack, 0, right, r.Top - 1);
    HLine(canvas, clSilver, 0, right, r.Bottom - 1);
    HLine(canvas, clBtnHighlight, 0, right, r.Bottom);
}

void TkxDataInspector::PaintActiveRecordLines() {
    TRect col = CellRect(GetCol(), GetTopRow());
    if (col.IsEmpty()) return;
    TCanvas* canvas = GetCanvas();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer top = FIndicatorRow->GetEnabled() && GetRowCount() > 1 ? TCustomGrid::GetRowHeights(0) : 0;
    const Integer bottom = std::min(info.Vert.GridBoundary, GetClientHeight());
    const bool highlight = FOptions.Contains(ovHighlightActiveRow) && EffectivelyFocused();
    const TRect current = CellRect(GetCol(), GetRow());
    // Breaks the vertical line where the highlight frame crosses. For a current cell from 40 to 60
    // the upper part ends before 38 and the lower part resumes at 61, so the frame's lines at 38
    // to 60 stay whole. The max keeps the upper part from running backwards when the row lies
    // directly at the top.
    auto segment = [&](Integer x, TColor c, Integer y1, Integer y2) {
        if (highlight && !current.IsEmpty()) {
            VLine(canvas, c, x, y1, std::max(y1, current.Top - 2));
            VLine(canvas, c, x, current.Bottom + 1, y2);
        } else {
            VLine(canvas, c, x, y1, y2);
        }
    };
    // Two lines on each side of the current column give it a sunken edge on the left and a raised
    // one on the right.
    segment(col.Left - 1, clBtnShadow, top, bottom);
    segment(col.Left, clBlack, top, bottom);
    segment(col.Right - 2, clSilver, top, bottom);
    segment(col.Right - 1, clWhite, top, bottom);
}

} // namespace velmora
