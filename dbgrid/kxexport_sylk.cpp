// SYLK: one record per line, fields separated by semicolons (a semicolon in
// a text is doubled). String values are always in double quotes with inner
// quotes doubled. A text value keeps at most 255 characters: the format's
// own limit for a cell's text, which spreadsheet readers enforce.
#include "dbgrid/kxexport_internal.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "edits/kxdbcomb.h"
#include "foundation/kxstr.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"

#include <cmath>

namespace velmora {

namespace {

// Writes the export as SYLK lines: formats, bounds, column widths and titles, then the cells of
// each record. WriteSYLKHeader must run first, since it fills the font and format tables whose
// positions the cells cite and notes where the bounds record starts. For each cell
// WriteSYLKDataRow writes an F record, which sets look and position, and then the C record from
// SYLKValue, which relies on that position. New fonts can turn up at any cell, so SYLKFinish runs
// last and inserts the font list and row count into the collected Text.
const String LineBreak = u"\r\n";
constexpr Integer SYLKTextLimit = 255;

Boolean IsDecimalType(TFieldType T) {
    return T == ftFloat || T == ftCurrency || T == ftBCD || T == ftFMTBcd;
}

Boolean IsDateLikeType(TFieldType T) {
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

Boolean IsIntegerType(TFieldType T) {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftLargeint;
}

String DefaultSYLKFormat(TFieldType T) {
    switch (T) {
    // A format goes into its P record unchanged, so the semicolon between the positive and
    // negative sections is already doubled here.
    case ftCurrency: return u"\"$\"#,##0.00_);;[Red]\\(\"$\"#,##0.00\\)";
    case ftDate: return u"m/d/yyyy";
    case ftTime: return u"h:mm\\ AM/PM";
    case ftDateTime:
    case ftTimeStamp: return u"m/d/yyyy\\ h:mm\\ AM/PM";
    default: return u"General";
    }
}

String GetSYLKAlignment(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify: return u"R";
    case taCenter: return u"C";
    default: return u"L";
    }
}

// A number as spreadsheets read it back: up to 15 significant digits, with
// a decimal point whatever the locale says.
String SYLKNumber(Double Value) {
    // Changes a copy, so the program's own locale settings stay as they are.
    TFormatSettings settings = FormatSettings;
    settings.DecimalSeparator = u'.';
    settings.ThousandSeparator = u',';
    return FloatToStr(Value, settings);
}

// The P-th part (from 1) of a title between "~" marks; empty when there is
// none, and an empty part ends the search.
String getdisplaylabelforline(const String& Text, Integer P) {
    // Parts are counted from 1 but tokens from 0. For "Unit~Price", P = 1 gives "Unit", P = 2
    // gives "Price" and P = 3 gives an empty string.
    for (Integer k = 0; k < P; ++k) {
        const String part = kxGetToken(Text, u"~", k);
        if (part.empty()) return String();
        if (k == P - 1) return part;
    }
    return String();
}

} // namespace

// Adds quotes but does not double semicolons, so the caller must have done that. The record
// carries no X or Y: it fills the cell that the F record before it selected.
String TkxExportOptions::TRun::TitleCell(const String& Text) { return u"C;K" + SYLKString(Text) + LineBreak; }

String TkxExportOptions::TRun::DoubleSemicolons(const String& S) { return ReplaceStrWithStr(S, u";", u";;"); }

// The result serves both as the font record in the file and as the key by which equal fonts are
// found. Size 10 in bold italic gives "M200", in twentieths of a point, and ";SBI".
String TkxExportOptions::TRun::SYLKFont(TFont* Font) {
    const TFontStyles style = Font->GetStyle();
    String s = u"P;F" + Font->GetName() + u";M" + IntToStr(Font->GetSize() * 20);
    Boolean any = false;
    auto letter = [&](TFontStyle Style, const Char* Letter) {
        if (!style.Contains(Style)) return;
        // The ";S" prefix goes out once, before the first style letter; a font without styles gets
        // none.
        s += any ? String(Letter) : u";S" + String(Letter);
        any = true;
    };
    letter(fsBold, u"B");
    letter(fsItalic, u"I");
    letter(fsUnderline, u"U");
    letter(fsStrikeOut, u"S");
    return s;
}

// Entries are only appended after the header has cleared the list, so an index already written
// into a cell record stays valid until SYLKFinish writes the fonts in the same order.
String TkxExportOptions::TRun::AddToSYLKFontList(TFont* Font) {
    const String record = SYLKFont(Font);
    for (size_t i = 0; i < Fonts.size(); ++i)
        if (Fonts[i] == record) return IntToStr(Integer(i));
    Fonts.push_back(record);
    return IntToStr(Integer(Fonts.size()) - 1);
}

Integer TkxExportOptions::TRun::TitleRows() const { return Has(esoShowHeader) ? Grid->GetTitleLines() : 0; }

String TkxExportOptions::TRun::WriteSYLKHeader() {
    Fonts.clear();
    // The order matters: the title font must be entry 0, because title cells refer to it as "M0".
    // The grid font becomes entry 1, or shares entry 0 when both fonts give the same record.
    AddToSYLKFontList(Grid->GetTitleFont());
    AddToSYLKFontList(Grid->GetFont());
    String s = u"ID;PKTZ 3000;N;E" + LineBreak;
    // "General" is put in first, so index 0 is valid from the start.
    FormatTable.assign(1, u"General");
    for (Integer i = 0; i < FFieldCount; ++i) {
        TField* field = FieldOf(i);
        if (!field) continue;
        String format = DefaultSYLKFormat(field->GetDataType());
        Grid->DoExportSYLKFormat(Grid, field, format);
        Grid->DoExportFormat(Grid, field, format);
        Integer at = -1;
        // Columns whose formats differ only in letter case share one table entry, so two date
        // columns with the default format both get the same index.
        for (size_t k = 0; k < FormatTable.size(); ++k)
            if (SameText(FormatTable[k], format)) {
                at = Integer(k);
                break;
            }
        if (at < 0) {
            FormatTable.push_back(format);
            at = Integer(FormatTable.size()) - 1;
        }
        FormatIndex[i] = at;
    }
    for (const String& format : FormatTable) s += u"P;P" + format + LineBreak;
    // The row count is filled in once the records are written.
    BoundsAt = Integer(Text.size() + s.size());
    s += u"B;Y;X" + IntToStr(ExportedCount() + O.XRecNoOffset()) + LineBreak;
    if (O.FUseA1SYLKReference) s += u"O;L" + LineBreak;
    s += u"F;G;M255" + LineBreak;
    // x is the sheet column, counted over exported columns only. It starts at 1 instead of 0 when
    // record numbers take the first column.
    Integer x = O.XRecNoOffset();
    if (Has(esoShowRecordNo)) s += u"F;W1 1 10" + LineBreak;
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        ++x;
        TField* field = FieldOf(i);
        const Integer width = Has(esoBestColFit) && field ? field->GetDisplayWidth() : ColumnOf(i)->GetDisplayWidth();
        s += u"F;W" + IntToStr(x) + u" " + IntToStr(x) + u" " + IntToStr(width) + LineBreak;
    }
    if (Has(esoShowHeader)) s += SYLKTitleLines();
    return s + LineBreak;
}

// A grouped column gives the upper half of the title lines to the group name and the lower half to
// its own label. With 4 lines, half is 2: the group name fills rows 1 and 2, and the label's parts
// 1 and 2 go to rows 3 and 4. A column without a group uses all the rows for its label.
String TkxExportOptions::TRun::SYLKTitleLines() {
    const Integer lines = Grid->GetTitleLines();
    const Integer half = lines / 2;
    String s;
    for (Integer t = 1; t <= lines; ++t) {
        if (Has(esoShowRecordNo)) {
            s += t == 1 ? u"F;SLRTM0;FG0C;Y1;X1" + LineBreak + TitleCell(u"#")
                        : u"F;SLRBM0;FG0C;Y" + IntToStr(t) + u";X1" + LineBreak;
        }
        Integer x = O.XRecNoOffset();
        for (Integer i = 0; i < FFieldCount; ++i) {
            if (!Exported[i]) continue;
            ++x;
            TField* field = FieldOf(i);
            TkxColumn* column = ColumnOf(i);
            const String group = DoubleSemicolons(column->GetGroupName());
            // The max gives the group name a row even with a single title line, where half is 0.
            if (!group.empty() && t <= std::max(1, half)) {
                Integer first = i, last = i;
                GroupRange(i, first, last);
                // The bottom border belongs to the last group row; row 1 never gets one here.
                const String bottom = t >= half && t > 1 ? String(u"B") : String();
                if (t == 1) {
                    s += u"F;SLTM0;FG0C;Y1;X" + IntToStr(x) + LineBreak + TitleCell(getdisplaylabelforline(group, 1));
                } else {
                    s += u"F;SL" + bottom + u"M0;FG0C;Y" + IntToStr(t) + u";X" + IntToStr(x) + LineBreak +
                         TitleCell(getdisplaylabelforline(group, t));
                }
                // The other exported columns of the group get the same borders and an empty text.
                // Their records name only X, because SYLK keeps the last Y, and x still advances
                // so that the next column lands in the right place.
                for (Integer j = i + 1; j <= last; ++j) {
                    if (!Exported[j]) continue;
                    ++x;
                    s += (t == 1 ? String(u"F;STM0;FG0C;X") : u"F;S" + bottom + u"M0;FG0C;X") + IntToStr(x) +
                         LineBreak + TitleCell(String());
                }
                // Moves to the group's last column, hidden ones included, since x has already
                // counted the exported ones.
                i = std::max(i, last);
                continue;
            }
            ScratchFont->Assign(Grid->GetTitleFont());
            ScratchBrush->SetColor(Grid->GetTitleColor());
            TAlignment alignment = Grid->GetTitleAlignment();
            if (Has(esoDynamicColors) && field)
                CalcTitleAttributes(Grid, field->GetFieldName(), ScratchFont.get(), ScratchBrush.get(), alignment);
            // A font changed by the title hook may be new, so its index is looked up for each cell
            // instead of assuming 0.
            const String m = (AddToSYLKFontList(ScratchFont.get()));
            const String label = DoubleSemicolons(column->GetDisplayLabel());
            const String position = u";FG0" + GetSYLKAlignment(alignment) + u";Y" + IntToStr(t) + u";X" + IntToStr(x);
            String part;
            if (!group.empty()) {
                // The top border goes on the first label row, t = half + 1. With half = 2, t = 3
                // passes since 1 < 2, and t = 4 does not since 2 < 2 is false.
                s += u"F;SLR" + String(t - 2 < half ? u"T" : u"") + String(t == lines ? u"B" : u"") + u"M" + m +
                     position + LineBreak;
                part = getdisplaylabelforline(label, t - half);
            } else {
                s += u"F;SLR" + String(t == 1 ? u"T" : u"") + String(t == lines ? u"B" : u"") + u"M" + m + position +
                     LineBreak;
                part = getdisplaylabelforline(label, t);
            }
            // A label with fewer parts than rows leaves only the formatted, empty cell.
            if (!part.empty()) s += TitleCell(part);
        }
    }
    return s;
}

// Field must not be null; the data row skips columns without one before calling. The choice of
// branch follows the field's type: numbers and dates go out as bare values that the cell's format
// displays, everything else as quoted text.
String TkxExportOptions::TRun::SYLKValue(Integer DataCol, TField* Field) {
    if (Field->IsNull()) return u"C;K\"\"" + LineBreak;
    const String shown = CellText(DataCol);
    const String D = DoubleSemicolons(shown);
    // The text rule: one line, cut to the format's limit before the
    // semicolons are doubled, so a doubled one is never split.
    auto UpdateAsString = [&] {
        // Joining the lines comes before the cut, so a line break counts as one character towards
        // the limit. A text cut to 255 characters with 10 semicolons is then written with 265.
        String v = ReplaceStrWithStr(shown, u"\r\n", u" ");
        if (Integer(v.size()) > SYLKTextLimit) v.resize(SYLKTextLimit);
        return u"C;K" + SYLKString(DoubleSemicolons(v)) + LineBreak;
    };
    const TFieldType type = Field->GetDataType();
    if (IsIntegerType(type)) {
        String kind, parameters;
        Grid->GetControlInfo(Field->GetFieldName(), kind, parameters);
        // An integer column without a custom control is written as the grid shows it. With a radio
        // group, check box or mapped combo box, esoAddControls selects the text the control shows;
        // without the option the stored number is written.
        if (!SameText(kind, u"CustomEdit")) return u"C;K" + D + LineBreak;
        TWinControl* control = Grid->GetComponent(kxGetToken(parameters, u";", 0));
        const String number = IntToStr(Field->GetAsInteger());
        if (auto* combo = dynamic_cast<TkxDBComboBox*>(control)) {
            // D already has its semicolons doubled, so it is only quoted here; doubling again
            // would change the text.
            if (combo->GetMapList() && Has(esoAddControls)) return u"C;K" + SYLKString(D) + LineBreak;
            return u"C;K" + number + LineBreak;
        }
        auto* radio = dynamic_cast<TkxRadioGroup*>(control);
        auto* check = dynamic_cast<TkxCustomCheckBox*>(control);
        if (!radio && !check) return u"C;K" + D + LineBreak;
        if (!Has(esoAddControls)) return u"C;K" + number + LineBreak;
        if (check) {
            const String display =
                Field->GetAsInteger() == 1 ? check->GetDisplayValueChecked() : check->GetDisplayValueUnchecked();
            return u"C;K" + SYLKString(DoubleSemicolons(display)) + LineBreak;
        }
        return u"C;K" + SYLKString(D) + LineBreak;
    }
    if (type == ftBoolean) return u"C;K" + SYLKString(Field->GetAsBoolean() ? u"TRUE" : u"FALSE") + LineBreak;
    if (IsDecimalType(type)) {
        auto* numeric = dynamic_cast<TNumericField*>(Field);
        const Boolean formatted = Grid->PatchBoolean(14) && numeric && !numeric->GetDisplayFormat().empty();
        // The bare number is used only when nothing reshapes the value. With an OnGetText handler,
        // or a display format that counts as formatted above, the text shown in the grid is
        // written instead.
        if (!Field->OnGetText && !formatted) return u"C;K" + SYLKNumber(Field->GetAsFloat()) + LineBreak;
        return UpdateAsString();
    }
    // A date-time value counts days in its whole part and the time of day in its fraction, the way
    // spreadsheets do. A date drops the fraction and a time field keeps only that: 45000.75 gives
    // 0.75, shown as 6:00 PM.
    if (type == ftDate) return u"C;K" + IntToStr(Int64(std::trunc(Field->GetAsDateTime()))) + LineBreak;
    if (type == ftTime) {
        const Double v = Field->GetAsDateTime();
        return u"C;K" + SYLKNumber(v - std::trunc(v)) + LineBreak;
    }
    if (type == ftDateTime || type == ftTimeStamp) return u"C;K" + SYLKNumber(Field->GetAsDateTime()) + LineBreak;
    return UpdateAsString();
}

String TkxExportOptions::TRun::WriteSYLKDataRow() {
    // Records start below the title lines: with 3 title lines, record 1 goes to row 4.
    const Integer r = RecordCounter + TitleRows();
    String s;
    if (Has(esoShowRecordNo)) {
        // Repeats how the header numbered the fonts: the grid font is entry 1, or 0 when it equals
        // the title font.
        const String font = SYLKFont(Grid->GetTitleFont()) == SYLKFont(Grid->GetFont()) ? u"0" : u"1";
        s += u"F;SLRTBM" + font + u";FG0L;Y" + IntToStr(r) + u";X1" + LineBreak + u"C;K" + IntToStr(RecordCounter) +
             LineBreak;
    }
    Integer x = O.XRecNoOffset();
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        ++x;
        TField* field = FieldOf(i);
        // x has already moved on, so a column without a field leaves an empty cell and later
        // columns stay under their titles.
        if (!field) continue;
        ScratchFont->Assign(Grid->GetFont());
        ScratchBrush->SetColor(Grid->GetColor());
        if (Has(esoDynamicColors)) CalcCellColors(Grid, field, ScratchFont.get(), ScratchBrush.get());
        const String m = (AddToSYLKFontList(ScratchFont.get()));
        const TFieldType type = field->GetDataType();
        const String place = u";SLTRBM" + m + u";FG0" + GetSYLKAlignment(field->GetAlignment()) + u";Y" + IntToStr(r) +
                             u";X" + IntToStr(x) + LineBreak;
        // Only decimal and date cells cite a number format; other types carry just font, alignment
        // and position.
        s += IsDecimalType(type) || IsDateLikeType(type) ? u"F;P" + IntToStr(FormatIndex[i]) + place : u"F" + place;
        s += SYLKValue(i, field);
    }
    return s;
}

// Must run once, after the last record: by then every font a cell cites is in the list and the row
// count is final. BoundsAt still fits because Text has only grown at its end until now.
void TkxExportOptions::TRun::SYLKFinish() {
    Text += u"E";
    String fonts;
    for (const String& font : Fonts) fonts += font + LineBreak;
    // Every title line is a row of its own.
    const Integer rows = RecordCounter + TitleRows();
    // "B;Y;" becomes "B;Y<rows>;", with the font records in front of it.
    Text = Text.substr(0, size_t(BoundsAt)) + fonts + u"B;Y" + IntToStr(rows) + Text.substr(size_t(BoundsAt) + 3);
}

} // namespace velmora
