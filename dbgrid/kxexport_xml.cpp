// SpreadsheetML (the XML spreadsheet of 2003): fixed styles, one worksheet,
// a title row of field names and one row per record; and the hand-off of
// SYLK, HTML and XML to the clipboard.
#include "dbgrid/kxexport_internal.h"

#include "platform/graphics/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/services.h"
#include "platform/windows/shell.h"

#include <cstring>

namespace velmora {

namespace {

const String LineBreak = u"\r\n";

// A type found neither in this list nor in IsXMLDate is written as a String cell, so a numeric
// type has to be added here before it is exported as a number.
Boolean IsXMLNumber(TFieldType T) {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftFloat || T == ftCurrency || T == ftBCD ||
           T == ftFMTBcd;
}

Boolean IsXMLDate(TFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp; }

// The cell's type, with its quotes.
String GetDataTypeString(TFieldType T) {
    if (IsXMLNumber(T)) return u"\"Number\"";
    if (IsXMLDate(T)) return u"\"DateTime\"";
    return u"\"String\"";
}

// Pads with leading zeros and does not cut a longer number: Digits(5, 2) gives "05", Digits(2024,
// 2) gives "2024". Value should not be negative, because the zeros would be put in front of the
// minus sign.
String Digits(Int64 Value, Integer Width) {
    String s = IntToStr(Value);
    // The test comes first so that the unsigned subtraction cannot wrap round.
    if (Integer(s.size()) < Width) s.insert(0, size_t(Width) - s.size(), u'0');
    return s;
}

// WriteXMLHeader copies these lines into the Styles element. Title cells refer to sDefault,
// sDefaultCenter and sDefaultRight; data cells refer to sDefault, DateTimeLeft, TimeLeft,
// CurrencyRight and FloatRight. An ID changed here must be changed in WriteXMLHeader and
// WriteXMLDataRow too, or cells point at a style that does not exist.
const Char* StyleLines[] = {
    u"  <Style ss:ID=\"sDefault\" ss:Name=\"Normal\">",
    u"   <Alignment ss:Vertical=\"Bottom\"/>",
    u"   <Borders/>",
    u"   <Font ss:FontName=\"Times New Roman\" ss:Size=\"8\"/>",
    u"   <Interior/>",
    u"   <NumberFormat/>",
    u"   <Protection/>",
    u"  </Style>",
    u"  <Style ss:ID=\"sDefaultCenter\" ss:Name=\"NormalCenter\">",
    u"   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\"/>",
    u"   <Borders/>",
    u"   <Font ss:FontName=\"Times New Roman\" ss:Size=\"8\"/>",
    u"   <Interior/>",
    u"   <NumberFormat/>",
    u"   <Protection/>",
    u"  </Style>",
    u"  <Style ss:ID=\"sDefaultRight\" ss:Name=\"NormalRight\">",
    u"   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Bottom\"/>",
    u"   <Borders/>",
    u"   <Font ss:FontName=\"Times New Roman\" ss:Size=\"8\"/>",
    u"   <Interior/>",
    u"   <NumberFormat/>",
    u"   <Protection/>",
    u"  </Style>",
    u"  <Style ss:ID=\"DateTimeLeft\">",
    u"      <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Bottom\"/>",
    u"   <Borders>",
    u" </Borders>",
    u"   <Font ss:FontName=\"MS Sans Serif\" ss:Size=\"8\"/>",
    u"   <NumberFormat ss:Format=\"Short Date\"/>",
    u"  </Style>",
    u"  <Style ss:ID=\"TimeLeft\">",
    u"      <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Bottom\"/>",
    u"   <Borders>",
    u" </Borders>",
    u"   <Font ss:FontName=\"MS Sans Serif\" ss:Size=\"8\"/>",
    u"   <NumberFormat ss:Format=\"Short Time\"/>",
    u"  </Style>",
    u"  <Style ss:ID=\"CurrencyRight\">",
    u"      <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Bottom\"/>",
    u"   <Borders>",
    u" </Borders>",
    u"   <Font ss:FontName=\"MS Sans Serif\" ss:Size=\"8\"/>",
    u"   <NumberFormat ss:Format=\"Currency\"/>",
    u"  </Style>",
    u"  <Style ss:ID=\"FloatRight\">",
    u"      <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Bottom\"/>",
    u"   <Borders>",
    u" </Borders>",
    u"   <Font ss:FontName=\"MS Sans Serif\" ss:Size=\"8\"/>",
    u"   <NumberFormat ss:Format=\"General\"/>",
    u"  </Style>",
};

} // namespace

// XML text: markup characters escaped, and the control characters XML 1.0
// cannot hold left out.
String TkxExportOptions::TRun::XMLText(const String& S) {
    String out;
    out.reserve(S.size());
    for (Char c : S) {
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows. Escaping would not help the others, since a character reference to them is also
        // malformed.
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
        if (c == 0xFFFE || c == 0xFFFF) continue;
        out += c;
    }
    return EscapeMarkup(out);
}

// Returns the text up to and including the title row. Workbook, Worksheet and Table are still open
// at the end, so the data rows can be appended directly and the closing tags must follow them.
String TkxExportOptions::TRun::WriteXMLHeader() {
    String s = u"<?xml version=\"1.0\"?>" + LineBreak;
    s += u"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"" + LineBreak +
         u" xmlns:o=\"urn:schemas-microsoft-com:office:office\"" + LineBreak +
         u" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"" + LineBreak +
         u" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"" + LineBreak +
         u" xmlns:html=\"http://www.w3.org/TR/REC-html40\">" + LineBreak;
    s += u" <Styles>" + LineBreak;
    for (const Char* line : StyleLines) s += String(line) + LineBreak;
    s += u"  </Styles>" + LineBreak;
    s += u" <Worksheet ss:Name=\"kxexport\">" + LineBreak;
    // The row count must not be lower than the number of rows really written, or the spreadsheet
    // program may refuse the table. The title row uses one of the two extra rows: 10 records give
    // a count of 12.
    s += u"  <Table ss:ExpandedColumnCount=\"" + IntToStr(ExportedCount()) + u"\" ss:ExpandedRowCount=\"" +
         IntToStr(RecordCount + 2) + u"\" x:FullColumns=\"1\"" + LineBreak +
         u"   x:FullRows=\"1\" ss:DefaultColumnWidth=\"42\">" + LineBreak;
    // The bitmap is there only for its canvas, which can measure text without a window. The grid's
    // font has to be assigned before TextWidth is called, or the widths would be those of the
    // default font.
    TBitmap measure;
    measure.GetCanvas()->GetFont()->Assign(Grid->GetFont());
    const Integer zero = measure.GetCanvas()->TextWidth(u"0");
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        TField* field = FieldOf(i);
        TkxColumn* column = field ? Grid->ColumnByName(field->GetFieldName()) : ColumnOf(i);
        // The column width is the display width times the width of one zero: a display width of 10
        // and a zero 6 pixels wide give 60.
        s += u"   <Column ss:AutoFitWidth=\"0\" ss:Width=\"" + IntToStr(column->GetDisplayWidth() * zero) + u"\"/>" +
             LineBreak;
    }
    s += u"   <Row ss:AutoFitHeight=\"0\">" + LineBreak;
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        TField* field = FieldOf(i);
        const String name = field ? field->GetFieldName() : String();
        TAlignment alignment = Grid->GetTitleAlignment();
        if (Has(esoDynamicColors) && field) {
            // Font and brush are reset for each title, so what was changed for one title does not
            // carry over to the next. Of the results only the alignment is used below; font and
            // colour are not exported.
            ScratchFont->Assign(Grid->GetTitleFont());
            ScratchBrush->SetColor(Grid->GetTitleColor());
            CalcTitleAttributes(Grid, name, ScratchFont.get(), ScratchBrush.get(), alignment);
        }
        // An alignment that is neither centred nor right-justified falls back to sDefault, which
        // names no horizontal alignment.
        const Char* style = alignment == taCenter        ? u"sDefaultCenter"
                            : alignment == taRightJustify ? u"sDefaultRight"
                                                          : u"sDefault";
        s += u"    <Cell ss:StyleID=\"" + String(style) + u"\"><Data ss:Type=\"String\">" + XMLText(name) +
             u"</Data></Cell>" + LineBreak;
    }
    return s + u"   </Row>" + LineBreak;
}

// ISO 8601 with every part padded: 2024-01-05 for a date, T09:05:03.004 for
// a time of day.
String TkxExportOptions::TRun::GetDateString(TField* Field) const {
    const TDateTime value = Field->GetAsDateTime();
    if (Field->GetDataType() == ftTime) {
        Word h, m, sec, ms;
        DecodeTime(value, h, m, sec, ms);
        return u"T" + Digits(h, 2) + u":" + Digits(m, 2) + u":" + Digits(sec, 2) + u"." + Digits(ms, 3);
    }
    Word y, mo, d;
    DecodeDate(value, y, mo, d);
    return Digits(y, 4) + u"-" + Digits(mo, 2) + u"-" + Digits(d, 2);
}

// Formats the record the data set stands on and does not move it, so the caller steps through the
// records and calls this once for each.
String TkxExportOptions::TRun::WriteXMLDataRow() {
    String s = u"<Row ss:AutoFitHeight=\"0\">" + LineBreak;
    const String decimal(1, FormatSettings.DecimalSeparator);
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        TField* field = FieldOf(i);
        if (!field) continue;
        const TFieldType type = field->GetDataType();
        String value, style = u"sDefault";
        // A field without a value is an empty text, which every reader takes.
        const String cellType = field->IsNull() ? String(u"\"String\"") : GetDataTypeString(type);
        if (field->IsNull()) {
            // value and style stay empty and sDefault
        } else if (IsXMLDate(type)) {
            value = GetDateString(field);
            style = type == ftTime ? u"TimeLeft" : u"DateTimeLeft";
        } else if (IsXMLNumber(type)) {
            // The string uses the local decimal separator. Where that is a comma, 1234,5 becomes
            // 1234.5 before it goes into the Number cell.
            value = field->GetAsString();
            // A number is read with a decimal point whatever the locale.
            if (decimal != u".") value = ReplaceStrWithStr(value, decimal, u".");
            // The cast gives null for numeric fields of other classes. They get FloatRight, as
            // does a currency field whose currency flag is off.
            auto* currency = dynamic_cast<TCurrencyField*>(field);
            style = currency && currency->GetCurrency() ? u"CurrencyRight" : u"FloatRight";
        } else {
            value = field->GetAsString();
        }
        // Called for null fields as well, with an empty value. The cell type and style are already
        // settled, so text that replaces a number still goes into a cell marked Number. Escaping
        // comes afterwards, so markup characters in the text left here are escaped too.
        Grid->DoExportFormat(Grid, field, value);
        s += u"   <Cell ss:StyleID=\"" + style + u"\"><Data ss:Type=" + cellType + u">" + XMLText(value) +
             u"</Data></Cell>" + LineBreak;
    }
    return s + u"   </Row>" + LineBreak;
}

// ---- the clipboard

namespace {

// A clipboard block holding Bytes and a terminating zero; 0 (after telling
// the user) when it cannot be had.
HGLOBAL ClipboardBlock(const std::string& Bytes) {
    // The clipboard requires movable memory. The extra byte, zeroed by GMEM_ZEROINIT, is the
    // terminator: 5 bytes of text take a block of 6.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, Bytes.size() + 1);
    if (!block) {
        MessageBox(nullptr, u"Global Alloc failed!", u"Error", MB_OK | MB_ICONERROR);
        return 0;
    }
    auto* memory = static_cast<char*>(GlobalLock(block));
    std::memcpy(memory, Bytes.data(), Bytes.size());
    // The block must be unlocked before it is handed to the clipboard.
    GlobalUnlock(block);
    return block;
}

// Characters that the system's ANSI code page lacks are replaced during the conversion, so this
// can lose text.
std::string AnsiBytes(const String& S) {
    const TBytes bytes = TEncoding::ANSI()->GetBytes(S);
    return std::string(bytes.begin(), bytes.end());
}

// Text and the block go in together, in one opening of the clipboard.
void PlaceOnClipboard(const String& Text, UINT Format, HGLOBAL Block) {
    TClipboard* clipboard = Clipboard();
    // Holding the clipboard open makes the two calls below one update. Opened separately, the
    // second would empty the clipboard and drop the text set by the first.
    clipboard->Open();
    try {
        clipboard->SetAsText(Text);
        // Once this succeeds the system owns the block, so it must not be freed here. Registered
        // format numbers end at 0xFFFF and therefore fit in a Word.
        clipboard->SetAsHandle(Word(Format), Block);
    } catch (...) {
        // Without this close an exception would leave the clipboard open and block other programs
        // from using it.
        clipboard->Close();
        throw;
    }
    clipboard->Close();
}

// The width of 10 must equal the length of the zeros placeholder in SetHTMLToClipboard.
String GetPaddedNumber(size_t Value) { return Digits(Int64(Value), 10); }

} // namespace

// The text goes in twice: as plain text, and as ANSI bytes under the SYLK format. If the block
// cannot be had, the clipboard is left as it was.
void TkxExportOptions::TRun::SetSYLKToClipboard() {
    HGLOBAL block = ClipboardBlock(AnsiBytes(Text));
    if (!block) return;
    PlaceOnClipboard(Text, CF_SYLK, block);
}

// The "HTML Format" text: a header of byte offsets into the UTF-8 bytes that
// follow it; the fragment is what lies between the two marker comments.
void TkxExportOptions::TRun::SetHTMLToClipboard() {
    std::string whole;
    if (O.FUseOldClipboardSaving) {
        const std::string html = StringToUtf8(Text);
        whole = "Version:0.9\r\nStartHTML:0\r\nEndHTML:" + std::to_string(html.size()) +
                "\r\nStartFragment:0\r\nEndFragment:0\r\nStartSelection:0\r\nEndSelection:0\r\n" + html;
    } else {
        const std::string startMark = "<!--StartFragment-->", endMark = "<!--EndFragment-->";
        const std::string enclosed = startMark + "\r\n" + StringToUtf8(Text) + endMark;
        const std::string zeros = "0000000000";
        // The offsets count the header itself, so its length must be known before they are filled
        // in. Ten-digit placeholders fix that length at 157 bytes.
        const std::string header = "Version:0.9\r\nStartHTML:" + zeros + "\r\nEndHTML:" + zeros +
                                   "\r\nStartFragment:" + zeros + "\r\nEndFragment:" + zeros +
                                   "\r\nStartSelection:" + zeros + "\r\nEndSelection:" + zeros + "\r\n";
        // For a Text of 8 bytes the fragment starts at 157 + 20 = 177, just after the start
        // marker, and ends at 157 + 48 - 18 = 187, just before the end marker. The 10 bytes
        // between are the line break and the text.
        const size_t fragmentStart = header.size() + startMark.size();
        const size_t fragmentEnd = header.size() + enclosed.size() - endMark.size();
        // Overwrites the ten digits after the key in place, so the length does not change. The key
        // must occur in the header. The parameter Text hides the member of the same name.
        auto fill = [&](std::string& Text, const std::string& Key, size_t Value) {
            const size_t at = Text.find(Key + ":") + Key.size() + 1;
            Text.replace(at, 10, StringToUtf8(GetPaddedNumber(Value)));
        };
        whole = header;
        fill(whole, "StartHTML", header.size());
        fill(whole, "EndHTML", header.size() + enclosed.size());
        fill(whole, "StartFragment", fragmentStart);
        fill(whole, "EndFragment", fragmentEnd);
        fill(whole, "StartSelection", fragmentStart);
        fill(whole, "EndSelection", fragmentEnd);
        // The body is added only after filling, so the key search runs over the header alone.
        whole += enclosed;
    }
    HGLOBAL block = ClipboardBlock(whole);
    if (!block) return;
    PlaceOnClipboard(Utf8ToString(whole), CF_HTMLFORMAT(), block);
}

// XML is offered as plain text only, with no block of a format of its own.
void TkxExportOptions::TRun::SetXMLToClipboard() { Clipboard()->SetAsText(Text); }

} // namespace velmora
