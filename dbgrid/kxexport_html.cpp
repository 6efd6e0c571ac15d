// The HTML table: header with caption, grouped titles and footer, one row
// per record with the grid's fonts and colours, form controls for check
// boxes, radio groups and combo boxes, and links. Every text from the data,
// the grid or the options is escaped before it joins the markup.
#include "dbgrid/kxexport_internal.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "edits/kxdbcomb.h"
#include "foundation/kxpaintoptions.h"
#include "foundation/kxstr.h"
#include "platform/graphics/color.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

#include <cmath>

namespace velmora {

// Builds the parts of an HTML table as strings: a document head with the opened table, an optional
// caption, title rows and footer, then one TR per record. HTMLHeader calls the title and footer
// builders and leaves the table body open, so the record rows must follow it. HTMLRow asks the
// grid which control a column uses, takes the cell's content from HTMLValue and wraps it in font,
// colour and width markup. Title and record cells share ScratchFont and ScratchBrush, which are
// reset for each column before the colour hooks see them.
String TkxExportOptions::TRun::ColorToHexString(TColor Color) {
    // System colours are stored as indexes, not RGB values, so they are resolved before the bytes
    // are taken apart.
    const COLORREF rgb = ColorToRGB(Color);
    static constexpr Char Digits[] = u"0123456789ABCDEF";
    String s;
    // A COLORREF keeps red in its lowest byte, so going up through the shifts gives red, green,
    // blue. 0x00C08040 yields the bytes 40, 80, C0 and the result "4080C0".
    for (Integer shift : {0, 8, 16}) {
        const Integer byte = Integer((rgb >> shift) & 0xFF);
        s += Digits[byte >> 4];
        s += Digits[byte & 0xF];
    }
    return s;
}

String TkxExportOptions::TRun::SetBkGrndColor(TColor Color) { return u"BGCOLOR=#" + ColorToHexString(Color); }

String TkxExportOptions::TRun::getalignstr(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify: return u"right";
    case taCenter: return u"center";
    default: return u"left";
    }
}

// The font name is the only free text in this attribute, so it alone is escaped; a double quote in
// it would otherwise end the STYLE value early. Bold, italic and the other styles are not written
// here but as tags by SetFormatStyle.
String TkxExportOptions::TRun::SetFontstr(TFont* Font) {
    return u"STYLE=\"font-family: " + EscapeMarkup(Font->GetName()) + u";font-size: " +
           IntToStr(Font->GetSize()) + u" pt;color:#" + ColorToHexString(Font->GetColor()) + u";\"";
}

// Text is wrapped as it stands, so the caller must have escaped it already. Italic is the
// innermost tag: bold italic "x" becomes "<B><I>x</I></B>", which keeps the tags properly nested.
String TkxExportOptions::TRun::SetFormatStyle(const String& Text, TFont* Font) {
    const TFontStyles style = Font->GetStyle();
    String s = Text;
    if (style.Contains(fsItalic)) s = u"<I>" + s + u"</I>";
    if (style.Contains(fsBold)) s = u"<B>" + s + u"</B>";
    if (style.Contains(fsUnderline)) s = u"<U>" + s + u"</U>";
    if (style.Contains(fsStrikeOut)) s = u"<STRIKE>" + s + u"</STRIKE>";
    return s;
}

namespace {

// Compares just what SetFontstr writes. A difference in style alone needs no STYLE attribute,
// because SetFormatStyle adds its own tags.
Boolean SameLook(TFont* A, TFont* B) {
    return A->GetName() == B->GetName() && A->GetSize() == B->GetSize() && A->GetColor() == B->GetColor();
}

const String LineBreak = u"\r\n";

} // namespace

// Returns with TBODY, TABLE, BODY and HTML still open, because the record rows are appended
// straight after this text.
String TkxExportOptions::TRun::HTMLHeader() {
    TFont* titleFont = Grid->GetTitleFont();
    const TColor titleColor = Grid->GetTitleColor();
    String s = u"<HTML>\r\n<HEAD>\r\n";
    s += u"<TITLE>" + EscapeMarkup(O.GetFileName()) + u"</TITLE>" + LineBreak;
    s += u"</HEAD>" + LineBreak + u"<BODY>" + LineBreak;
    s += u"<TABLE ALIGN=Center BORDER=\"" + IntToStr(O.FHTMLBorderWidth) + u"\" CELLPADDING=\"1\" CELLSPACING=\"0\"";
    s += Grid->GetBiDiMode() != bdLeftToRight ? u" dir=\"RTL\"" : u" dir=\"LTR\"";
    // A transparent grid gets no table colour, so cells without a BGCOLOR of their own let the
    // page show through.
    s += Has(esoTransparentGrid) ? String(u">") : u" " + SetBkGrndColor(Grid->GetColor()) + u">";
    s += LineBreak + u"<THEAD>" + LineBreak;
    // The caption needs both options: esoShowTitle has no effect while esoShowHeader is off.
    if (Has(esoShowHeader) && Has(esoShowTitle)) {
        s += u"<TR " + SetFontstr(titleFont) + u" " + SetBkGrndColor(titleColor) + u">" + LineBreak;
        // The caption spans every written column plus the record number column. With 5 exported
        // columns and esoShowRecordNo the span is 6.
        s += u"<TH colspan=\"" + IntToStr(ExportedCount() + O.XRecNoOffset()) + u"\" scope=\"colgroup\">" +
             EscapeMarkup(O.FTitleName) + u"</TH>" + LineBreak;
        s += u"</TR>" + LineBreak;
    }
    if (Has(esoShowHeader)) s += HTMLTitleRows();
    s += u"</THEAD>" + LineBreak;
    // The footer goes out before the body because HTML 4 wants TFOOT ahead of TBODY; browsers
    // still show it at the bottom. It needs the export option and the grid's own footer option.
    if (Has(esoShowFooter) && Grid->GetOptions().Contains(dgShowFooter)) s += HTMLFooter();
    s += u"<TBODY>" + LineBreak;
    return s;
}

// The titles take two passes over the columns. Pass 1 writes one spanning cell per group and a
// two-row cell for each column without a group; pass 2 writes the titles of the grouped columns
// below their group cell. Columns A, B in group G and C alone give G (ColSpan 2) and C (RowSpan
// 2), then A and B.
String TkxExportOptions::TRun::HTMLTitleRows() {
    TFont* titleFont = Grid->GetTitleFont();
    String s;
    Boolean secondPass = false;
    for (Integer pass = 1; pass <= 2; ++pass) {
        // Pass 2 has nothing to write unless pass 1 wrote a group cell.
        if (pass == 2 && !secondPass) break;
        s += u"<TR " + SetFontstr(titleFont) + u" ALIGN=" +
             getalignstr(Grid->GetTitleAlignment()) + u">" + LineBreak;
        if (pass == 1 && Has(esoShowRecordNo)) {
            s += u"<TD ALIGN=\"CENTER\" " + SetFontstr(titleFont) + u" SCOPE=\"col\" bgcolor=#" +
                 ColorToHexString(Grid->GetTitleColor()) + u" RowSpan=\"2\">" +
                 SetFormatStyle(u"#", titleFont) + u"</TD>" + LineBreak;
        }
        for (Integer i = 0; i < FFieldCount; ++i) {
            if (!Exported[i]) continue;
            TField* field = FieldOf(i);
            TkxColumn* column = ColumnOf(i);
            // Starts each column from the grid's title look, so what the hook changed for one
            // column does not carry over to the next.
            ScratchFont->Assign(titleFont);
            ScratchBrush->SetColor(Grid->GetTitleColor());
            TAlignment alignment = Grid->GetTitleAlignment();
            if (Has(esoDynamicColors) && field)
                CalcTitleAttributes(Grid, field->GetFieldName(), ScratchFont.get(), ScratchBrush.get(), alignment);
            const String extra =
                SameLook(ScratchFont.get(), titleFont) ? String() : u" " + SetFontstr(ScratchFont.get());
            const String colour = ColorToHexString(ScratchBrush->GetColor());
            const String group = column->GetGroupName();
            // The "~" line marks are replaced after the escaping; the other way round the <BR>
            // tags would themselves be escaped and show as text.
            const String title =
                ReplaceStrWithStr(EscapeMarkup(column->GetDisplayLabel()), u"~", u"<BR>");
            if (pass == 1 && !group.empty()) {
                Integer first = i, last = i;
                GroupRange(i, first, last);
                // GroupRange counts over all columns, hidden ones included, so the span has to be
                // counted again from the exported ones. A group of 4 columns with 1 not exported
                // gets ColSpan 3.
                const Integer n = ExportedIn(first, last);
                if (n > 0) {
                    s += u"<TD" + extra + u" SCOPE=\"col\" bgcolor=#" + colour + u" ALIGN=CENTER ColSpan=\"" +
                         IntToStr(n) + u"\">" + SetFormatStyle(EscapeMarkup(group), ScratchFont.get()) +
                         u"</TD>" + LineBreak;
                    secondPass = true;
                }
                // Skips the rest of the group, which the one cell already covers. The max keeps
                // the loop from stepping back should the range end before i.
                i = std::max(i, last);
            } else if (pass == 1) {
                s += u"<TD" + extra + u" ALIGN=\"" + getalignstr(alignment) + u"\" SCOPE=\"col\" bgcolor=#" +
                     colour + u" RowSpan=\"2\">" + SetFormatStyle(title, ScratchFont.get()) + u"</TD>" + LineBreak;
            } else if (!group.empty()) {
                s += u"<TD" + extra + u" ALIGN=\"" + getalignstr(alignment) + u"\" SCOPE=\"col\" bgcolor=#" +
                     colour + u" >" + SetFormatStyle(title, ScratchFont.get()) + u"</TD>" + LineBreak;
            }
        }
        s += u"</TR>" + LineBreak;
    }
    // The empty second row that the cells spanning two rows reach into.
    if (!secondPass) s += u"<TR></TR>" + LineBreak;
    return s;
}

String TkxExportOptions::TRun::HTMLFooter() {
    String s = u"<TFOOT " + SetFontstr(Grid->GetTitleFont()) + u" " +
               SetBkGrndColor(Grid->GetFooterColor()) + u">" + LineBreak;
    // Keeps the footer values under their columns when the rows start with a record number.
    if (Has(esoShowRecordNo)) s += u"<TD>&nbsp;</TD>" + LineBreak;
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        const String value = ColumnOf(i)->GetFooterValue();
        TField* field = FieldOf(i);
        if (value.empty()) {
            s += u"<TD>&nbsp;</TD>" + LineBreak;
            continue;
        }
        s += u"<TD ALIGN=" + getalignstr(field ? field->GetAlignment() : taLeftJustify) + u" " +
             SetFontstr(Grid->GetFont()) + u" " + SetBkGrndColor(Grid->GetFooterCellColor()) + u">" +
             EscapeMarkup(value) + u"</TD>" + LineBreak;
    }
    return s + u"</TFOOT>" + LineBreak;
}

// Stands in for the record rows with one cell across the whole table, so its span must match that
// of the caption.
String TkxExportOptions::TRun::HTMLNoRecordsRow() {
    return u"<TR " + SetBkGrndColor(Grid->GetTitleColor()) + u">" + u"<TH colspan=" +
           IntToStr(ExportedCount() + O.XRecNoOffset()) + u" scope=colgroup>" + u"No Records Selected" + u"</TH>" +
           u"</TR>" + LineBreak;
}

namespace {

String CheckedInput(Boolean Checked) {
    return Checked ? String(u"<input align=\"middle\" type=\"checkbox\" checked >")
                   : String(u"<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >");
}

} // namespace

// The cell's content: the escaped value, or the form control that shows it.
String TkxExportOptions::TRun::HTMLValue(Integer DataCol, TField* Field, const String& Kind,
                                         const String& Parameters) {
    // Trailing blanks are cut first, so a value of blanks only counts as empty further down and
    // the comparisons with control values are not upset by padding.
    String value = TrimRight(CellText(DataCol));
    Grid->DoExportFormat(Grid, Field, value);
    const String number = IntToStr(RecordCounter);
    String html;
    Boolean isControl = false;
    if (Has(esoAddControls) && SameText(Kind, u"CheckBox")) {
        String on, off;
        // IsCheckBox takes a grid column, not a data column, hence the indicator offset. When it
        // reports no check box, the checked value is the first ";" part of the control's
        // parameters.
        if (!Grid->IsCheckBox(DataCol + Grid->XIndicatorOffset(), Grid->GetTitleOffset(), on, off)) {
            on = kxGetToken(Parameters, u";", 0);
        }
        // This comparison is case-sensitive, unlike the one for a check box component below.
        html = CheckedInput(value == on);
        isControl = true;
    } else if (Has(esoAddControls) && SameText(Kind, u"CustomEdit")) {
        // The first ";" part of the parameters names the component. If none of the casts below
        // succeeds, isControl stays false and the cell falls back to its plain text.
        TWinControl* control = Grid->GetComponent(kxGetToken(Parameters, u";", 0));
        if (auto* radio = dynamic_cast<TkxRadioGroup*>(control)) {
            TStrings* items = radio->GetItems();
            for (Integer j = 0; j < items->GetCount(); ++j) {
                const String stored = radio->GetButtonValue(j);
                // The record number in the name makes a separate button group per record; with one
                // name for all, a browser would keep only one button checked in the whole table.
                html += u"<input align=\"middle\" type=\"radio\" value=\"" + EscapeMarkup(stored) +
                        u"\" name=\"radio" + number + u"\"";
                // The cell's value is the text the grid shows, so each stored value is turned into
                // its display value before the two are compared.
                if (SameText(value, radio->GetDisplayValue(stored))) html += u" checked";
                html += u">" + EscapeMarkup(items->GetStrings(j)) + u"<BR>" + LineBreak;
            }
            isControl = true;
        } else if (auto* check = dynamic_cast<TkxCustomCheckBox*>(control)) {
            html = CheckedInput(SameText(value, check->GetValueChecked()));
            isControl = true;
        } else if (auto* combo = dynamic_cast<TkxDBComboBox*>(control)) {
            html = u"<Select Name=\"kxCombo" + number + u"\">" + LineBreak;
            TStrings* items = combo->GetItems();
            for (Integer j = 0; j < items->GetCount(); ++j) {
                const String item = items->GetStrings(j);
                String shown = item, stored = item;
                // A mapped item holds the shown and the stored text with a tab between: "Open",
                // tab, "1" gives shown "Open" and stored "1". Without a tab the whole item is
                // shown and the stored value is empty.
                if (combo->GetMapList()) {
                    const size_t tab = item.find(u'\t');
                    shown = item.substr(0, tab);
                    stored = tab == String::npos ? String() : item.substr(tab + 1);
                }
                html += u"<Option Value=\"" + EscapeMarkup(stored) + u"\"";
                if (SameText(value, shown)) html += u" selected";
                html += u">" + EscapeMarkup(shown) + LineBreak;
            }
            html += u"</Select>" + LineBreak;
            isControl = true;
        }
    }
    // The non-breaking space gives an empty cell some content; older browsers draw no border
    // around a cell that has none.
    if (!isControl) html = value.empty() ? String(u"&nbsp;") : EscapeMarkup(value);
    // Links are made for plain text cells only. The link text is the html already escaped above;
    // the address is escaped separately because it goes into an attribute.
    if (!isControl && Has(esoEmbedURL) && SameText(Kind, u"URL-Link") && Field) {
        String display, address;
        Grid->GetURLLink(Field->GetAsString(), display, address);
        // Takes the address for a mail address when it has no display text of its own, an "@"
        // after its first character, a "." later on and no "mailto:" yet. The search starts at 1,
        // so a leading "@" does not count.
        const size_t at = address.find(u'@', 1);
        if (SameText(display, address) && at != String::npos && address.find(u'.', at + 1) != String::npos &&
            UpperCase(address).find(u"MAILTO:") == String::npos)
            address = u"MailTo:" + address;
        html = u"<A href=\"" + EscapeMarkup(address) + u"\">" + html + u"</A>";
    }
    // Runs after the escaping, so that the <BR> put in for a line break stays a tag.
    return ReplaceStrWithStr(html, u"\r\n", u"<BR>");
}

String TkxExportOptions::TRun::HTMLRow() {
    TFont* gridFont = Grid->GetFont();
    // Column widths are in screen pixels but are written for 96 pixels to the inch. At 120 pixels
    // per inch a 150-pixel column becomes 150 * 96 / 120 = 120.
    const Integer ppi = Screen ? Screen->GetPixelsPerInch() : 96;
    String s = u"<TR VALIGN=\"TOP\" " + SetFontstr(gridFont) + u">" + LineBreak;
    if (Has(esoShowRecordNo)) {
        s += u"<TD WIDTH=\"0*\" NOWRAP ALIGN=\"right\" scope=\"row\" " + SetFontstr(Grid->GetTitleFont()) +
             u" " + SetBkGrndColor(Grid->GetTitleColor()) + u">" + IntToStr(RecordCounter) + u"</TD>" + LineBreak;
    }
    // The factor that brings the whole table to the requested width, at 1440 twips to the inch. A
    // total of 960 pixels at 96 per inch is 14400 twips; asked for 7200, the scale is 0.5. It
    // stays 1 when no width is set or TotalWidth is 0, which also avoids dividing by zero.
    double scale = 1;
    if (O.FOutputWidthinTwips != 0 && TotalWidth > 0)
        scale = O.FOutputWidthinTwips / (double(TotalWidth) / ppi * 1440);
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        TField* field = FieldOf(i);
        String kind, parameters;
        if (field) Grid->GetControlInfo(field->GetFieldName(), kind, parameters);
        const String value = HTMLValue(i, field, kind, parameters);
        s += u"<TD NOWRAP";
        if (!SameText(kind, u"CheckBox"))
            s += u" ALIGN=\"" + getalignstr(field ? field->GetAlignment() : taLeftJustify) + u"\"";
        ScratchFont->Assign(gridFont);
        TColor colour = Grid->GetColor();
        // Even-numbered records take the alternating colour, or white when the grid has none set.
        // The colour hook runs afterwards and so can still override it.
        if (Has(esoShowAlternating) && RecordCounter % 2 == 0) {
            const TColor alternate = Grid->GetPaintOptions()->GetAlternatingRowColor();
            colour = alternate == clNone ? clWhite : alternate;
        }
        ScratchBrush->SetColor(colour);
        if (Has(esoDynamicColors)) CalcCellColors(Grid, field, ScratchFont.get(), ScratchBrush.get());
        if (!SameLook(ScratchFont.get(), gridFont)) s += u" " + SetFontstr(ScratchFont.get());
        // Compared with the grid's colour, not the row's: a cell without BGCOLOR shows what the
        // TABLE tag set, so alternate rows must state theirs.
        if (ScratchBrush->GetColor() != Grid->GetColor()) s += u" " + SetBkGrndColor(ScratchBrush->GetColor());
        const Integer pixels = PixelWidth(i);
        // Only this branch applies the scale. With esoBestColFit, memo and rich edit columns keep
        // their unscaled grid width, and the rest use "0*" to leave the width to the browser.
        if (!Has(esoBestColFit)) {
            s += u" WIDTH=\"" + IntToStr(Integer(std::trunc(scale * pixels * 96 / ppi))) + u"\" SCOPE=\"row\">";
        } else if (SameText(kind, u"RichEdit") || (dynamic_cast<TMemoField*>(field) && Grid->ShowsMemoText())) {
            s += u" WIDTH=\"" + IntToStr(Integer(std::trunc(double(pixels) * 96 / ppi))) + u"\" SCOPE=\"row\">";
        } else {
            s += u" WIDTH=\"0*\" SCOPE=\"row\">";
        }
        s += SetFormatStyle(value, ScratchFont.get()) + u"</TD>" + LineBreak;
    }
    return s + u"</TR>" + LineBreak;
}

} // namespace velmora
