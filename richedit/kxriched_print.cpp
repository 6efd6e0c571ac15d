// TkxCustomRichEdit's printing: the text area from the print margins, the
// paper of the current printer, and Print, which lays the text out page by
// page with the control's own formatting (EM_FORMATRANGE) and adds the
// header and footer texts that the print events may change or draw
// themselves. Only pages that are drawn take a sheet, so a page range or a
// skipped page never leaves a blank sheet behind.
#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"

#include "platform/controls/forms.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/device.h"
#include "platform/printing/printers.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/messages.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

LRESULT Send(TkxCustomRichEdit* Edit, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(Edit->GetHandle(), Msg, wp, lp);
}

Integer TwipsToDots(Integer Twips, Integer Resolution) { return MulDiv(Twips, Resolution, 1440); }
Integer DotsToTwips(Integer Dots, Integer Resolution) { return MulDiv(Dots, 1440, Resolution); }

void SetPatchInt(TkxCustomRichEdit* Edit, Integer Index, Integer Value) {
    if (VarIsArray(Edit->Patch)) Edit->Patch.PutElement({Index}, Variant(Value));
}

} // namespace

void kxriched_detail::SelectPrintFont(TCanvas* Canvas, TFont* Font, Integer Resolution) {
    TFont* target = Canvas->GetFont();
    const Integer size = Font->GetSize();
    target->Assign(Font);
    // the face's point size on the printer's page, whatever resolution the
    // font was made for
    target->SetPixelsPerInch(Resolution);
    target->SetSize(size);
}

TRect TkxCustomRichEdit::GetPrinterRect() {
    HDC dc = Printer()->GetHandle();
    const Integer resX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
    const Integer resY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    const Integer width = DotsToTwips(GetDeviceCaps(dc, PHYSICALWIDTH), resX);
    const Integer height = DotsToTwips(GetDeviceCaps(dc, PHYSICALHEIGHT), resY);
    const Integer offsetX = DotsToTwips(GetDeviceCaps(dc, PHYSICALOFFSETX), resX);
    const Integer offsetY = DotsToTwips(GetDeviceCaps(dc, PHYSICALOFFSETY), resY);
    TkxPrintMargins* m = GetPrintMargins();
    TRect r;
    r.Left = std::clamp(UnitsToTwips(m->GetLeft()) - offsetX, 0, std::max(width - 2 * offsetX, 0));
    r.Right = std::clamp(width - UnitsToTwips(m->GetRight()) - offsetX, r.Left, std::max(width - 2 * offsetX, r.Left));
    r.Top = std::clamp(UnitsToTwips(m->GetTop()) - offsetY, 0, std::max(height - offsetY, 0));
    r.Bottom =
        std::clamp(height - UnitsToTwips(m->GetBottom()) - offsetY, r.Top, std::max(height - 2 * offsetY, r.Top));
    return r;
}

void TkxCustomRichEdit::UpdatePrinter() {
    TPrinter* printer = Printer();
    String device, driver, port;
    TDeviceMode mode;
    printer->GetPrinter(device, driver, port, mode);
    mode.dmFields |= DM_PAPERSIZE;
    mode.dmPaperSize = short(FPrintPageSize);
    printer->SetPrinter(device, driver, port, &mode);
}

void TkxCustomRichEdit::SetPrintPageSize(Integer Value) {
    FPrintPageSize = Value;
    // a form file's paper is given to the printer when it is used, not while
    // the form loads
    if (!FComponentState.Contains(csLoading) && GetParentForm(this) && EffectiveEditWidth() == rewPrinterSize) {
        UpdatePrinter();
        SetEditRect();
    }
}

void TkxCustomRichEdit::Print(const String& Caption) {
    HandleNeeded();
    TPrinter* printer = Printer();
    Boolean begun = false;
    HDC dc = nullptr;
    Integer oldMapMode = 0;
    // Patch 8 and 9 go back to 0, the layout cache goes and the mapping
    // mode comes back however the job ends.
    auto finish = [&] {
        SetPatchInt(this, 8, 0);
        SetPatchInt(this, 9, 0);
        if (HandleAllocated()) Send(this, EM_FORMATRANGE, 0, 0);
        if (dc) SetMapMode(dc, oldMapMode);
    };
    const Integer firstPage = PatchInt(8), lastPage = PatchInt(9);
    try {
        if (EffectiveEditWidth() == rewPrinterSize) UpdatePrinter();
        TFormatRange range;
        printer->SetTitle(Caption);
        printer->BeginDoc();
        begun = true;
        dc = printer->GetHandle();
        range.hdc = range.hdcTarget = dc;
        const Integer resX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
        const Integer resY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);

        TRect area;
        const TRect pageRect = GetPageRect();
        if (!pageRect.IsEmpty())
            area = {DotsToTwips(pageRect.Left, resX), DotsToTwips(pageRect.Top, resY), DotsToTwips(pageRect.Right, resX),
                    DotsToTwips(pageRect.Bottom, resY)};
        else
            area = GetPrinterRect();
        range.rc = range.rcPage = area;
        const TRect areaCopy = area;

        Integer length = GetTextLen();
        range.chrg = {0, -1};
        oldMapMode = SetMapMode(dc, MM_TEXT);
        Send(this, EM_FORMATRANGE, 0, 0);

        // Counting: one measuring call per page. The text length counts
        // line ends as two characters, the layout as one, so the counting
        // may end with a call that found nothing more: that one is no page.
        TotalPages = 0;
        Integer pos = 0;
        for (;;) {
            range.chrg.cpMin = pos;
            const Integer next = Integer(Send(this, EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&range)));
            ++TotalPages;
            const Boolean advanced = next > pos;
            if (!advanced && TotalPages > 1) --TotalPages;
            pos = next;
            if (!advanced || pos >= length || pos == -1) break;
        }
        length = std::max(pos, 0);
        range.chrg.cpMin = 0;
        Send(this, EM_FORMATRANGE, 0, 0);

        TCanvas* canvas = printer->GetCanvas();
        Integer pageNumber = printer->GetPageNumber();
        Boolean sheetUsed = false;
        pos = 0;
        do {
            // past the range's last page nothing more is drawn
            if (lastPage > 0 && pageNumber > lastPage) break;
            const Integer physHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
            const Integer offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);

            TRect header;
            header.Left = TwipsToDots(area.Left, resX);
            header.Right = TwipsToDots(area.Right, resX);
            header.Top = Integer(std::trunc(resY * FHeader->GetVertMargin())) - offsetY;
            header.Bottom = TwipsToDots(area.Top, resY);
            kxriched_detail::SelectPrintFont(canvas, FHeader->GetFont(), resY);
            Boolean doDefault = true;
            String left = FHeader->GetLeftText(), center = FHeader->GetCenterText(), right = FHeader->GetRightText();

            Boolean skip = (firstPage > 0 && firstPage > pageNumber) || (lastPage > 0 && lastPage < pageNumber);
            if (!skip) {
                // a page that is drawn starts its own sheet, so that what the
                // header event draws lands on it
                if (sheetUsed) {
                    printer->NewPage();
                    sheetUsed = false;
                }
                try {
                    DoPrintHeader(header, pageNumber, left, center, right, doDefault);
                } catch (const EAbort&) {
                    skip = true;
                }
            }
            if (skip) {
                range.rc = areaCopy;
                range.chrg.cpMin = pos;
                const Integer next = Integer(Send(this, EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&range)));
                if (next <= pos) break;
                pos = next;
                if (pos < length && pos != -1) ++pageNumber;
                continue;
            }

            const Integer penWidth = std::max(TwipsToDots(6, resX), 1);
            if (doDefault) {
                canvas->GetBrush()->SetStyle(bsClear);
                canvas->TextOut(header.Left, header.Top, left);
                canvas->TextOut(header.Right - canvas->TextWidth(right), header.Top, right);
                canvas->TextOut(header.Left + (header.Right - header.Left - canvas->TextWidth(center)) / 2, header.Top,
                                center);
                if (FHeader->GetLineSeparator()) {
                    const Integer y = header.Top + canvas->TextHeight(u"H") + TwipsToDots(28, resY);
                    canvas->GetPen()->SetWidth(penWidth);
                    canvas->MoveTo(header.Left, y);
                    canvas->LineTo(header.Right, y);
                }
            }

            TRect footer;
            footer.Left = header.Left;
            footer.Right = header.Right;
            const Integer footerBase = Integer(std::trunc(physHeight - resY * FFooter->GetVertMargin()));
            footer.Bottom = footerBase - offsetY;
            footer.Top = footerBase - TwipsToDots(720, resY);
            kxriched_detail::SelectPrintFont(canvas, FFooter->GetFont(), resY);
            doDefault = true;
            left = FFooter->GetLeftText();
            center = FFooter->GetCenterText();
            right = FFooter->GetRightText();
            Boolean footerQuiet = false;
            try {
                DoPrintFooter(footer, pageNumber, left, center, right, doDefault);
            } catch (const EAbort&) {
                footerQuiet = true;
            }
            if (doDefault && !footerQuiet) {
                const Integer h = canvas->TextHeight(u"H");
                canvas->GetBrush()->SetStyle(bsClear);
                canvas->TextOut(footer.Left, footer.Bottom - h, left);
                canvas->TextOut(footer.Right - canvas->TextWidth(right), footer.Bottom - h, right);
                canvas->TextOut(footer.Left + (footer.Right - footer.Left - canvas->TextWidth(center)) / 2,
                                footer.Bottom - h, center);
                if (FFooter->GetLineSeparator()) {
                    const Integer y = footer.Bottom - h - TwipsToDots(28, resY);
                    canvas->GetPen()->SetWidth(penWidth);
                    canvas->MoveTo(footer.Left, y);
                    canvas->LineTo(footer.Right, y);
                }
            }

            range.rc = areaCopy;
            range.chrg.cpMin = pos;
            const Integer next = Integer(Send(this, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range)));
            sheetUsed = true;
            if (next <= pos) break;
            pos = next;
            ++pageNumber;
        } while (pos < length && pos != -1);
        printer->EndDoc();
        begun = false;
    } catch (...) {
        // no partial file: the job goes, and the error reaches the caller
        if (begun) printer->Abort();
        finish();
        throw;
    }
    finish();
}

} // namespace velmora
