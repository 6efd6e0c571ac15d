/*
 * Shows the text of a rich edit as printed pages in a modal window and prints a chosen range of
 * them. Preview builds the form, PreparePreview ties it to the rich edit, and DrawPage then brings
 * one page to the screen. While the first entry of FPages is empty, DrawPage has Paginate measure
 * the text against the current printer and store the character range of each page. A page is
 * recorded into the single FMetafile, which the paint box stretches to the size UpdateZoom works
 * out. Measuring overwrites that metafile too, so the page to be shown must be rendered last.
 */
#include "richedit/kxrtfprintpreview.h"

#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"

#include "buttons/kxtoolbar.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbspin.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/controls/buttons.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/controls/paintbox.h"
#include "platform/controls/panels.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/device.h"
#include "platform/graphics/imagelist.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printers.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The current printer's metrics, in printer pixels.
struct TPageInfo {
    Integer ResX = 600, ResY = 600;
    // The unprintable strip at the left and top edge of the paper; a printer canvas has its origin
    // inside it.
    Integer OffsetX = 0, OffsetY = 0;
    // The whole sheet, unprintable edges included, not just the area the printer can reach.
    Integer Width = 0, Height = 0;
};

TPageInfo GetPageinfo() {
    HDC dc = Printer()->GetHandle();
    TPageInfo p;
    // At least 1, because the resolutions serve as divisors in the conversions to twips and to
    // screen pixels.
    p.ResX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
    p.ResY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    p.OffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    p.OffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    p.Width = GetDeviceCaps(dc, PHYSICALWIDTH);
    p.Height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    return p;
}

// A twip is 1/1440 inch, so 300 dots at 600 dpi are 720 twips. MulDiv multiplies in 64 bits and
// rounds to the nearest, so large pages do not overflow on the way.
Integer DotsToTwips(Integer Value, Integer Resolution) { return MulDiv(Value, 1440, Resolution); }
Integer TwipsToPrinterPixels(Integer Twips, Integer Resolution) { return MulDiv(Twips, Resolution, 1440); }

// The rich edit's text area in twips: its page rectangle (printer pixels)
// when it has one, else the margins'.
TRect TextArea(TkxCustomRichEdit* Edit, const TPageInfo& P) {
    const TRect r = Edit->GetPageRect();
    if (r.IsEmpty()) return Edit->GetPrinterRect();
    return {DotsToTwips(r.Left, P.ResX), DotsToTwips(r.Top, P.ResY), DotsToTwips(r.Right, P.ResX),
            DotsToTwips(r.Bottom, P.ResY)};
}

void SetPatchInt(TkxCustomRichEdit* Edit, Integer Index, Integer Value) {
    // Without an array in Patch the call does nothing and reports nothing.
    if (VarIsArray(Edit->Patch)) Edit->Patch.PutElement({Index}, Variant(Value));
}

// The header or footer font; a face the printer lacks is shown in Arial.
void SelectHeaderFont(TCanvas* Canvas, TFont* Font, Integer Resolution) {
    // A copy, so that the substitute face never ends up in the rich edit's own header or footer
    // font.
    TFont font;
    font.Assign(Font);
    if (Printer()->GetFonts()->IndexOf(font.GetName()) < 0) font.SetName(u"Arial");
    kxriched_detail::SelectPrintFont(Canvas, &font, Resolution);
}

// The tool bar's images: a page, a printer, a magnifier and a door, drawn
// here rather than kept as files.
void FillIcons(TCustomImageList* List, Integer Size, Integer Count) {
    List->SetSize(Size, Size);
    for (Integer i = 0; i < Count; ++i) {
        TBitmap b;
        b.SetSize(Size, Size);
        TCanvas* c = b.GetCanvas();
        // Fuchsia is the mask colour given to AddMasked: what stays fuchsia around the rectangle
        // becomes transparent.
        c->GetBrush()->SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, Size, Size));
        c->GetBrush()->SetColor(i == 1 ? clGray : clWhite);
        c->GetPen()->SetColor(clBlack);
        // With Size 16 the margin is 2 and the shape runs from 2 to 14; image 1 starts at 16 / 3 =
        // 5 instead, which makes it lower than the others.
        const Integer m = Size / 8;
        c->Rectangle(m, i == 1 ? Size / 3 : m, Size - m, Size - m);
        List->AddMasked(&b, clFuchsia);
    }
}

} // namespace

// ---------------------------------------------------------------- the form

TkxRtfPreviewForm::TkxRtfPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxRtfPreviewForm");
    SetClientWidth(711);
    SetClientHeight(586);
    SetCaption(u"Print Preview");
    SetColor(clBtnFace);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    // The form sees the keys before the focused control does, so paging and scrolling work
    // wherever the focus is.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    RichEditButtonIcons = new TImageList(this);
    RichEditButtonIcons->SetName(u"RichEditButtonIcons");
    FillIcons(RichEditButtonIcons, 16, 4);
    RichEditButtonIcons200 = new TImageList(this);
    RichEditButtonIcons200->SetName(u"RichEditButtonIcons200");
    FillIcons(RichEditButtonIcons200, 32, 3);

    ToolBar1 = new TkxToolBar(this);
    ToolBar1->SetName(u"ToolBar1");
    ToolBar1->SetParent(this);
    ToolBar1->SetAlignWithMargins(true);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetHeight(22);
    ToolBar1->SetBevelOuter(bvNone);
    ToolBar1->SetCaption(u"");
    ToolBar1->SetImages(RichEditButtonIcons);

    ToolButton2 = new TkxToolButton(this);
    ToolButton2->SetName(u"ToolButton2");
    ToolButton2->SetParent(ToolBar1);
    ToolButton2->SetAlign(alLeft);
    ToolButton2->SetBounds(0, 0, 23, 20);
    ToolButton2->SetFlat(true);
    ToolButton2->SetImageIndex(1);
    ToolButton2->OnClick = [this](TObject* Sender) { ToolButton2Click(Sender); };

    zoomCombo = new TkxDBComboBox(this);
    zoomCombo->SetName(u"zoomCombo");
    zoomCombo->SetParent(ToolBar1);
    zoomCombo->SetAlign(alLeft);
    zoomCombo->SetWidth(121);
    zoomCombo->SetStyle(csDropDownList);
    zoomCombo->SetMapList(true);
    zoomCombo->SetDropDownCount(8);
    zoomCombo->SetSorted(false);
    zoomCombo->OnChange = [this](TObject* Sender) { zoomComboChange(Sender); };

    ToolButton5 = new TSpeedButton(this);
    ToolButton5->SetName(u"ToolButton5");
    ToolButton5->SetParent(ToolBar1);
    ToolButton5->SetAlign(alLeft);
    ToolButton5->SetWidth(41);
    ToolButton5->SetFlat(true);
    ToolButton5->SetCaption(u"&Close");
    ToolButton5->OnClick = [this](TObject* Sender) { ToolButton5Click(Sender); };

    kxDBSpinEdit1 = new TkxDBSpinEdit(this);
    kxDBSpinEdit1->SetName(u"kxDBSpinEdit1");
    kxDBSpinEdit1->SetParent(ToolBar1);
    kxDBSpinEdit1->SetAlign(alRight);
    kxDBSpinEdit1->SetWidth(40);
    kxDBSpinEdit1->SetIncrement(1);
    kxDBSpinEdit1->SetMinValue(1);
    // One page until Paginate knows the real count and raises the limit.
    kxDBSpinEdit1->SetMaxValue(1);
    kxDBSpinEdit1->SetValue(1);
    kxDBSpinEdit1->OnChange = [this](TObject* Sender) { kxDBSpinEdit1Change(Sender); };

    Label1 = new TLabel(this);
    Label1->SetName(u"Label1");
    Label1->SetParent(ToolBar1);
    Label1->SetAlign(alRight);
    Label1->SetCaption(u"Page");

    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetName(u"ScrollBox1");
    ScrollBox1->SetParent(this);
    ScrollBox1->SetAlign(alClient);
    ScrollBox1->SetColor(clActiveBorder);
    // The scroll ranges are set by hand in UpdateZoom, which adds its own margins around the page.
    ScrollBox1->SetAutoScroll(false);
    for (TControlScrollBar* bar : {ScrollBox1->GetHorzScrollBar(), ScrollBox1->GetVertScrollBar()}) {
        bar->SetIncrement(10);
        bar->SetTracking(true);
    }
    ScrollBox1->OnResize = [this](TObject* Sender) { ScrollBox1Resize(Sender); };

    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetName(u"PaintBox1");
    PaintBox1->SetParent(ScrollBox1);
    PaintBox1->SetColor(clCream);
    PaintBox1->OnPaint = [this](TObject* Sender) { PaintBox1Paint(Sender); };

    PrintDialog = new TPrintDialog(this);
    PrintDialog->SetName(u"PrintDialog");
    PrintDialog->SetOptions(TPrintDialogOptions{poPageNums});

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(u"PopupMenu1");
    for (const Char* zoom : {u"Auto", u"500%", u"200%", u"150%", u"100%", u"75%", u"50%", u"25%"}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(zoom);
        item->SetAutoCheck(true);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetChecked(String(zoom) == u"Auto");
        PopupMenu1->GetItems()->Add(item);
    }
    SetActiveControl(ScrollBox1);
    // Matters for the first UpdateZoom, which runs from PreparePreview before FormShow has chosen
    // a zoom.
    FZoomFactor = 1;
    AfterConstruction();
}

// The paint box lets go of the page before the controls go.
void TkxRtfPreviewForm::BeforeDestruction() {
    if (PaintBox1) PaintBox1->OnPaint = nullptr;
    inherited::BeforeDestruction();
}

TkxRtfPreviewForm::~TkxRtfPreviewForm() { FMetafile.reset(); }

void TkxRtfPreviewForm::Preview(TkxCustomRichEdit* arichedit) {
    // checked always, not only where assertions are compiled in
    if (!arichedit) throw EAssertionFailed(u"Preview: no rich edit to preview");
    // The form lives for this call only: ShowModal returns once it is closed, and the unique_ptr
    // destroys it, also when preparing throws. The rich edit must outlive the call, as the form
    // keeps a plain pointer to it.
    auto form = std::make_unique<TkxRtfPreviewForm>(Application);
    form->PreparePreview(arichedit);
    form->ShowModal();
}

void TkxRtfPreviewForm::PreparePreview(TkxCustomRichEdit* edit) {
    FMetafile = std::make_unique<TMetafile>();
    FRichedit = edit;
    // Measuring and drawing go through window messages, so the rich edit needs its window before
    // the first page.
    FRichedit->HandleNeeded();
    // Empty ranges throughout: the empty entry 0 is what makes the DrawPage below paginate.
    FPages.assign(256, TCharRange{});
    UpdateZoom();
    DrawPage(0);
}

void TkxRtfPreviewForm::VerifyPagenum(Integer Index) {
    // Grows with 32 entries to spare, so a long text does not resize at each page: index 256 in a
    // list of 256 makes it 288. The new entries are empty ranges. Resizing moves the list, so no
    // reference into FPages may be held across this call.
    if (Index >= Integer(FPages.size())) FPages.resize(std::size_t(Index) + 32);
}

void TkxRtfPreviewForm::Paginate() {
    const TPageInfo p = GetPageinfo();
    // Both rectangles are in twips, as EM_FORMATRANGE wants them, and must be set before the first
    // RenderPage, which reads them. A sheet of 5100 by 6600 dots at 600 dpi becomes 12240 by
    // 15840.
    FPagerect = {0, 0, DotsToTwips(p.Width, p.ResX), DotsToTwips(p.Height, p.ResY)};
    FPrintRect = TextArea(FRichedit, p);
    if (Screen) Screen->SetCursor(crHourGlass);
    Integer i = 0;
    // Runs on success and on failure alike: the cursor is restored, and the page count covers the
    // pages measured so far.
    auto finish = [&] {
        if (Screen) Screen->SetCursor(crDefault);
        NumPages = i;
        kxDBSpinEdit1->SetMaxValue(i);
    };
    try {
        const Integer length = FRichedit->GetTextLen();
        Integer pos = 0;
        while (pos < length) {
            VerifyPagenum(i);
            // The end of this page is not known yet, so the range is opened up to the end of the
            // text and cut back once the measuring has told where the next page starts.
            FPages[std::size_t(i)] = {pos, length};
            const Integer next = RenderPage(i, 0);
            // If not even one character fitted, pos would stand still and the loop would never
            // end. The page is then not counted.
            if (next <= FPages[std::size_t(i)].cpMin) break;
            // The stored end is inclusive. If the next page starts at 1800, page 0 becomes 0 to
            // 1799 and page 1 begins at 1800; RenderPage adds the 1 back when it draws.
            FPages[std::size_t(i)].cpMax = next - 1;
            ++i;
            pos = next;
            // Counted up while measuring, so the total is complete only after the loop. DrawPage
            // renders the visible page after that.
            FRichedit->TotalPages = i;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

Integer TkxRtfPreviewForm::RenderPage(Integer Index, Integer Mode) {
    // Mode 0 only measures, any other value draws the text. Either way the old recording is
    // dropped and the header and footer are recorded anew. The result is the position of the first
    // character that no longer fits, where the next page starts.
    FMetafile->Clear();
    HDC printer = Printer()->GetHandle();
    LRESULT result = 0;
    {
        // The recording is completed when the canvas is destroyed, so the block must close before
        // anyone plays or measures the metafile.
        TMetafileCanvas canvas(FMetafile.get(), printer);
        canvas.GetBrush()->SetColor(clWhite);
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.FillRect(Rect(0, 0, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES)));
        // Draws the footer as well, and does so in the measuring pass too.
        PrintHeader(&canvas);
        TFormatRange range;
        // Output goes to the metafile, but the lines are broken for the printer, so the preview
        // wraps where the paper will.
        range.hdc = canvas.GetHandle();
        range.hdcTarget = printer;
        range.rc = FPrintRect;
        range.rcPage = FPagerect;
        const TCharRange page = FPages[std::size_t(Index)];
        // a page being measured runs to the end of the text
        range.chrg = {page.cpMin, Mode == 0 ? page.cpMax : page.cpMax + 1};
        // The rich edit caches layout data between these calls. Whoever renders the last page of a
        // series must release it with a null range, as DrawPage and ToolButton1Click do.
        result = SendMessage(FRichedit->GetHandle(), EM_FORMATRANGE, WPARAM(Mode != 0), reinterpret_cast<LPARAM>(&range));
    }
    return Integer(result);
}

void TkxRtfPreviewForm::DrawPage(Integer Index) {
    // Makes sure the entry exists before RenderPage reads it. Index counts from 0 and must not be
    // negative.
    VerifyPagenum(Index);
    if (FPages[0].cpMin >= FPages[0].cpMax) Paginate();
    // Needed even right after Paginate, whose last measuring pass left its own page in the
    // metafile without any text.
    RenderPage(Index, -1);
    // A null range frees the layout data the rich edit cached for the printer.
    SendMessage(FRichedit->GetHandle(), EM_FORMATRANGE, 0, 0);
    PaintBox1->Invalidate();
}

void TkxRtfPreviewForm::PrintHeader(TCanvas* Canvas) {
    if (!FRichedit) return;
    const Integer page = Integer(std::trunc(kxDBSpinEdit1->GetValue()));
    HDC printer = Printer()->GetHandle();
    TPoint size, offset;
    // Paper height and unprintable offset in printer pixels. Vertical margins are counted from the
    // edge of the paper, while the canvas starts at the printable area, hence the subtractions of
    // offset.Y below.
    Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size);
    Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset);
    const TPageInfo p = GetPageinfo();
    const TRect r = TextArea(FRichedit, p);
    // 6 twips are 2.5 pixels at 600 dpi, which MulDiv rounds to 3. At a low resolution the result
    // would be 0, so one pixel is the least.
    const Integer penWidth = std::max(TwipsToPrinterPixels(6, p.ResX), 1);
    // Text is drawn without a filled background behind it.
    Canvas->GetBrush()->SetStyle(bsClear);

    TkxRTFHeaderFooter* header = FRichedit->GetPrintHeader();
    // The vertical margin counts in inches: 0.5 at 600 dpi is 300 pixels, and with an offset of
    // 100 the header starts at 200. It reaches down to the top of the text area.
    TRect rect{TwipsToPrinterPixels(r.Left, p.ResX), Integer(std::trunc(p.ResY * header->GetVertMargin())) - offset.Y,
               TwipsToPrinterPixels(r.Right, p.ResX), TwipsToPrinterPixels(r.Top, p.ResY)};
    String left = header->GetLeftText(), center = header->GetCenterText(), right = header->GetRightText();
    Boolean doDefault = true;
    try {
        FRichedit->DoPrintHeader(rect, page, left, center, right, doDefault);
    } catch (const EAbort&) {
        // as in print: a silent abort leaves the header out
        doDefault = false;
    }
    // Must come before the TextWidth calls, which measure in the selected font to place the right
    // and the centred text.
    SelectHeaderFont(Canvas, header->GetFont(), p.ResY);
    if (doDefault) {
        Canvas->TextOut(rect.Left, rect.Top, left);
        Canvas->TextOut(rect.Right - Canvas->TextWidth(right), rect.Top, right);
        Canvas->TextOut(rect.Left + (rect.Width() - Canvas->TextWidth(center)) / 2, rect.Top, center);
        if (header->GetLineSeparator()) {
            // The separator lies one text line plus 28 twips below the top of the header, which is
            // 12 pixels of gap at 600 dpi.
            const Integer y = rect.Top + Canvas->TextHeight(u"H") + TwipsToPrinterPixels(28, p.ResY);
            Canvas->GetPen()->SetWidth(penWidth);
            Canvas->MoveTo(rect.Left, y);
            Canvas->LineTo(rect.Right, y);
        }
    }

    TkxRTFHeaderFooter* footer = FRichedit->GetPrintFooter();
    SelectHeaderFont(Canvas, footer->GetFont(), p.ResY);
    const Integer h = Canvas->TextHeight(u"H");
    // Bottom margin measured up from the edge of the paper. With 6600 pixels, a margin of 0.5 and
    // 600 dpi, base is 6300; the rectangle then runs from 6000, half an inch higher, to 6200 for
    // an offset of 100.
    const Double base = size.Y - p.ResY * footer->GetVertMargin();
    rect = {TwipsToPrinterPixels(r.Left, p.ResX), Integer(std::trunc(base - TwipsToPrinterPixels(720, p.ResY))),
            TwipsToPrinterPixels(r.Right, p.ResX), Integer(std::trunc(base - offset.Y))};
    left = footer->GetLeftText();
    center = footer->GetCenterText();
    right = footer->GetRightText();
    doDefault = true;
    try {
        FRichedit->DoPrintFooter(rect, page, left, center, right, doDefault);
    } catch (const EAbort&) {
        doDefault = false;
    }
    // The footer is the last thing drawn, so leaving here skips nothing else.
    if (!doDefault) return;
    // Footer text hangs from the bottom of the rectangle: subtracting the line height h puts its
    // lower edge on the margin.
    Canvas->TextOut(rect.Left, rect.Bottom - h, left);
    Canvas->TextOut(rect.Right - Canvas->TextWidth(right), rect.Bottom - h, right);
    Canvas->TextOut(rect.Left + (rect.Width() - Canvas->TextWidth(center)) / 2, rect.Bottom - h, center);
    if (footer->GetLineSeparator()) {
        const Integer y = rect.Bottom - h - TwipsToPrinterPixels(28, p.ResY);
        Canvas->GetPen()->SetWidth(penWidth);
        Canvas->MoveTo(rect.Left, y);
        Canvas->LineTo(rect.Right, y);
    }
}

void TkxRtfPreviewForm::DrawScaled(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic, Integer Width,
                                   Integer Height) {
    if (!Canvas) throw EAssertionFailed(u"DrawScaled: no canvas");
    // Zero is refused as well, since both sizes go into the ratio and the ratio is a divisor
    // further down.
    if (Width <= 0) throw EAssertionFailed(u"DrawScaled: width cannot be negative");
    if (Height <= 0) throw EAssertionFailed(u"DrawScaled: height cannot be negative");
    if (!Graphic) return;
    const Double a = Double(Width) / Height;
    const Integer w = Rect.Width(), h = Rect.Height();
    const Double r = h > 0 ? Double(w) / h : 0;
    TRect target = Rect;
    // The area is relatively wider than the graphic, so height decides and the graphic is centred
    // across. A 210 by 297 graphic in 400 by 400 becomes 283 wide and starts 58 from the left. In
    // the other case width decides and the graphic stays at the top: in 200 by 400 it becomes 283
    // high.
    if (r >= a) {
        const Integer iw = Integer(std::lround(h * a));
        target.Left = Rect.Left + (w - iw) / 2;
        target.Right = target.Left + iw;
    } else {
        target.Bottom = Rect.Top + Integer(std::lround(w / a));
    }
    Canvas->StretchDraw(target, Graphic);
}

void TkxRtfPreviewForm::UpdateZoom() {
    TControlScrollBar* vert = ScrollBox1->GetVertScrollBar();
    const Integer position = vert->GetPosition();
    // The paint box is placed relative to the scrolled content, so scrolling goes back to 0 before
    // SetBounds. The old position returns last, once the new range is in place.
    vert->SetPosition(0);
    const Integer s = Screen ? Screen->GetPixelsPerInch() : 96;
    const TPageInfo p = GetPageinfo();
    const Integer W = std::max(p.Width, 1), H = std::max(p.Height, 1);
    const String value = zoomCombo->GetValue();
    const Integer margin = Integer(std::trunc(0.1 * s));
    Integer left = margin, top = margin, width = 0, height = 0;
    // Any value but these two, also the state before FormShow sets one, is sized by FZoomFactor.
    const Boolean factor = value != u"FitWidth" && value != u"WholePage";
    if (value == u"FitWidth") {
        // Leaves room for the margins and the vertical scroll bar. At 96 dpi the margin is 9; with
        // a thumb of 17 a box 700 wide gives 700 - 40 = 660, and a 5100 by 6600 sheet becomes 854
        // high.
        width = ScrollBox1->GetWidth() - Integer(std::trunc(left * 2.5 + (GetSystemMetrics(SM_CXHTHUMB) + 1)));
        height = Integer(std::trunc(Double(H) * width / W));
    } else if (value == u"WholePage") {
        const Integer freeWidth = ScrollBox1->GetWidth() - 2 * left;
        const Integer freeHeight = ScrollBox1->GetHeight() - 2 * top;
        // The width the sheet would have at full height. If it fits, height decides, otherwise
        // width does. In a free area of 682 by 482 a 5100 by 6600 sheet gets 372 by 482.
        const Integer fitting = Integer(std::trunc(Double(freeHeight) * W / H));
        if (fitting < freeWidth) {
            width = fitting;
            height = freeHeight;
        } else {
            width = freeWidth;
            height = Integer(std::trunc(Double(freeWidth) * H / W));
        }
    } else {
        // Printer pixels to inches to screen pixels, times the zoom: 5100 at 600 dpi is 816 on a
        // 96 dpi screen. The 4 extra pixels make up for the 2 that PaintBox1Paint keeps free on
        // each side.
        width = Integer(std::trunc(Double(W) * s / p.ResX * FZoomFactor)) + 4;
        height = Integer(std::trunc(Double(H) * s / p.ResY * FZoomFactor)) + 4;
    }
    // A box smaller than its margins would give negative sizes.
    PaintBox1->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
    vert->SetRange(Integer(std::trunc(0.15 * s)) + PaintBox1->GetHeight() + 4);
    ScrollBox1->GetHorzScrollBar()->SetRange(margin + PaintBox1->GetWidth() + (factor ? 4 : 0));
    vert->SetPosition(position);
}

// ---------------------------------------------------------------- handlers

void TkxRtfPreviewForm::FormShow(TObject*) {
    TStrings* items = zoomCombo->GetItems();
    items->Clear();
    // Each entry is the text shown, a tab and the value. The values are what GetValue returns, so
    // they must match the strings compared in UpdateZoom, zoomComboChange and ScrollBox1Resize.
    for (const Char* zoom : {u"500%\t500", u"200%\t200", u"100%\t100", u"75%\t75", u"50%\t50", u"Fit Width\tFitWidth",
                             u"Whole Page\tWholePage"})
        items->Add(zoom);
    zoomCombo->SetValue(u"FitWidth");
    if (ScrollBox1->CanFocus()) ScrollBox1->SetFocus();
    if (FRichedit && !FRichedit->GetPrintPreviewCaption().empty()) SetCaption(FRichedit->GetPrintPreviewCaption());
    if (kxInternational && kxInternational->GetHiResSettings()->IsEnabled()) {
        kxConvertToGrayScale(RichEditButtonIcons200, {14, 27}, clNone, clNone);
        ToolBar1->SetImages(RichEditButtonIcons200);
    }
    // Sizes the page again now that the zoom is FitWidth and the window has its real size.
    UpdateZoom();
}

void TkxRtfPreviewForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
    TControlScrollBar* vert = ScrollBox1->GetVertScrollBar();
    switch (Key) {
    // Only the spin edit is changed here; its change handler draws the page.
    case VK_NEXT: kxDBSpinEdit1->SetValue(kxDBSpinEdit1->GetValue() + 1); break;
    case VK_PRIOR: kxDBSpinEdit1->SetValue(kxDBSpinEdit1->GetValue() - 1); break;
    case VK_UP:
        // The upper bound is kept at 1 or more because std::clamp requires it not to lie below the
        // lower one.
        vert->SetPosition(std::clamp(vert->GetPosition() - vert->GetIncrement(), 1, std::max(vert->GetRange(), 1)));
        // Swallows the key, so that the focused control does not act on it too.
        Key = 0;
        break;
    case VK_DOWN:
        vert->SetPosition(std::clamp(vert->GetPosition() + vert->GetIncrement(), 1, std::max(vert->GetRange(), 1)));
        Key = 0;
        break;
    default: break;
    }
}

void TkxRtfPreviewForm::zoomComboChange(TObject*) {
    const String value = zoomCombo->GetValue();
    // The -1 of FitWidth is only a marker: UpdateZoom tests for that value before it would use the
    // factor. WholePage has no row and leaves the factor as it was.
    const std::pair<const Char*, Double> factors[] = {
        {u"500", 5}, {u"200", 2}, {u"100", 1}, {u"75", 0.75}, {u"50", 0.5}, {u"FitWidth", -1}};
    for (const auto& [name, factor] : factors)
        if (value == name) FZoomFactor = factor;
    UpdateZoom();
}

void TkxRtfPreviewForm::kxDBSpinEdit1Change(TObject*) {
    // The spin edit may report a change before PreparePreview has set up the rich edit and the
    // metafile.
    if (!FRichedit || !FMetafile) return;
    // The user counts pages from 1, FPages from 0: value 3 draws entry 2. A value below 1 shows
    // the first page.
    DrawPage(std::max(Integer(std::trunc(kxDBSpinEdit1->GetValue())) - 1, 0));
}

void TkxRtfPreviewForm::ScrollBox1Resize(TObject*) {
    const String value = zoomCombo->GetValue();
    // Only these two zooms depend on the size of the box; a fixed percentage keeps its size.
    if (value == u"FitWidth" || value == u"WholePage") UpdateZoom();
}

void TkxRtfPreviewForm::PaintBox1Paint(TObject*) {
    TCanvas* c = PaintBox1->GetCanvas();
    const TRect all = PaintBox1->GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(PaintBox1->GetColor());
    c->FillRect(all);
    c->GetBrush()->SetColor(clBlack);
    c->FrameRect(Rect(all.Left + 1, all.Top + 1, all.Right - 1, all.Bottom - 1));
    // An empty metafile has no ratio, and DrawScaled would raise on a zero size in the middle of
    // painting.
    if (!FMetafile || FMetafile->GetMMWidth() <= 0 || FMetafile->GetMMHeight() <= 0) return;
    // The page sits 2 pixels in, clear of the frame drawn at 1. The millimetre sizes serve only
    // for their ratio.
    DrawScaled(c, Rect(all.Left + 2, all.Top + 2, all.Right - 2, all.Bottom - 2), FMetafile.get(),
               FMetafile->GetMMWidth(), FMetafile->GetMMHeight());
}

void TkxRtfPreviewForm::ToolButton2Click(TObject*) {
    PrintDialog->SetCollate(true);
    PrintDialog->SetMinPage(1);
    // Keeps the dialog's range valid when no page was counted.
    PrintDialog->SetMaxPage(std::max(NumPages, 1));
    PrintDialog->SetFromPage(1);
    PrintDialog->SetToPage(std::max(NumPages, 1));
    if (!PrintDialog->Execute()) return;
    // The chosen range reaches Print through elements 8 and 9 of Patch. Both go back to 0
    // afterwards, on failure too, so the range does not stay behind in the rich edit.
    SetPatchInt(FRichedit, 8, std::max(1, PrintDialog->GetFromPage()));
    SetPatchInt(FRichedit, 9, std::min(PrintDialog->GetToPage(), NumPages));
    try {
        FRichedit->Print(FRichedit->GetPrintJobName());
    } catch (...) {
        SetPatchInt(FRichedit, 8, 0);
        SetPatchInt(FRichedit, 9, 0);
        throw;
    }
    SetPatchInt(FRichedit, 8, 0);
    SetPatchInt(FRichedit, 9, 0);
}

void TkxRtfPreviewForm::ToolButton1Click(TObject*) {
    for (auto set : {&TPrintDialog::SetMinPage, &TPrintDialog::SetMaxPage, &TPrintDialog::SetFromPage,
                     &TPrintDialog::SetToPage})
        (PrintDialog->*set)(1);
    if (!PrintDialog->Execute()) return;
    TPrinter* printer = Printer();
    const TPageInfo p = GetPageinfo();
    printer->SetTitle(FRichedit->GetPrintJobName());
    printer->BeginDoc();
    try {
        for (Integer page = PrintDialog->GetFromPage(); page <= PrintDialog->GetToPage(); ++page) {
            // BeginDoc has already opened the first page, so a new one is started only between
            // pages.
            if (page > PrintDialog->GetFromPage()) printer->NewPage();
            // Records the page afresh for the printer; this relies on the ranges Paginate has
            // stored in FPages.
            RenderPage(page - 1, -1);
            FMetafile->Play(printer->GetHandle(), Bounds(-p.OffsetX, -p.OffsetY, FMetafile->GetWidth(),
                                                         FMetafile->GetHeight()));
        }
        // Released once after the loop, so the cached layout serves all pages of the job.
        SendMessage(FRichedit->GetHandle(), EM_FORMATRANGE, 0, 0);
        printer->EndDoc();
    } catch (...) {
        // Drops the unfinished job before the error goes on to the caller.
        printer->Abort();
        if (Screen) Screen->SetCursor(crDefault);
        throw;
    }
    if (Screen) Screen->SetCursor(crDefault);
}

void TkxRtfPreviewForm::ToolButton5Click(TObject*) { Close(); }

} // namespace velmora
