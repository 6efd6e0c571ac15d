// The working state of one export and its writers, shared by the files of
// the unit (driver and text, HTML, SYLK, XML and the clipboard).
#pragma once

#include "dbgrid/kxexport.h"

#include "grid/kxdbigrd.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/drawtools.h"
#include "platform/rtl/encoding.h"

#include <memory>
#include <vector>

namespace velmora {

class TkxExportOptions::TRun {
public:
    TRun(TkxExportOptions& AOptions, TkxCustomDBGrid* AGrid, TStream* AStream);
    ~TRun();
    void Execute();

    // Text pieces the writers share.
    static String ColorToHexString(TColor Color);      // "RRGGBB"
    static String SetBkGrndColor(TColor Color);        // BGCOLOR=#RRGGBB
    static String getalignstr(TAlignment Alignment);   // left, right, center
    static String SetFontstr(TFont* Font);             // STYLE="font-family: ...;"
    static String SetFormatStyle(const String& Text, TFont* Font);
    // Every Pattern replaced by By, left to right, without re-scanning.
    static String ReplaceStrWithStr(const String& S, const String& Pattern, const String& By);
    // Text made safe inside HTML or XML content and attribute values.
    static String EscapeMarkup(const String& S);
    // A SYLK string value: in double quotes, inner quotes doubled.
    static String SYLKString(const String& S);
    static String DoubleSemicolons(const String& S);
    // A SYLK title cell holding Text.
    static String TitleCell(const String& Text);
    // XML text: markup escaped, characters XML cannot hold left out.
    static String XMLText(const String& S);

private:
    // ---- output
    // A piece of the export: collected for the clipboard and for SYLK,
    // otherwise encoded and written to the stream as it comes.
    void Emit(const String& S);
    void EncodeToBuffer(const String& S);
    void Flush();
    Boolean Collects() const;
    // Lets the host repaint; input waits until the export ends.
    void PumpPaintMessages();

    // ---- the grid
    Boolean Has(TkxExportSaveOption Option) const { return O.FOptions.Contains(Option); }
    Integer DataColumnCount() const { return FFieldCount; }
    Integer ExportedCount() const;
    TField* FieldOf(Integer DataCol) const { return Link->GetFields(DataCol); }
    TkxColumn* ColumnOf(Integer DataCol) const { return Grid->GetColumn(DataCol); }
    Integer PixelWidth(Integer DataCol) const { return Grid->GetColWidthsPixels(DataCol + Grid->XIndicatorOffset()); }
    Integer getdbcol(Integer ACol) const { return Grid->DbCol(ACol); }
    // The first and last data column of DataCol's group, over all columns.
    void GroupRange(Integer DataCol, Integer& First, Integer& Last);
    Integer ExportedIn(Integer First, Integer Last) const;
    String CellText(Integer DataCol) { return Grid->GetFieldValue(DataCol); }

    // ---- text
    String TextHeader();
    String TextRow();
    String Pad(const String& S, Integer Width, Boolean Right) const;

    // ---- HTML
    String HTMLHeader();
    String HTMLTitleRows();
    String HTMLFooter();
    String HTMLRow();
    String HTMLValue(Integer DataCol, TField* Field, const String& Kind, const String& Parameters);
    String HTMLNoRecordsRow();

    // ---- SYLK
    String WriteSYLKHeader();
    String SYLKTitleLines();
    String WriteSYLKDataRow();
    String SYLKValue(Integer DataCol, TField* Field);
    String SYLKFont(TFont* Font);
    // The font's index in the font list as decimal text, added when new.
    String AddToSYLKFontList(TFont* Font);
    void SYLKFinish();
    Integer TitleRows() const;

    // ---- XML
    String WriteXMLHeader();
    String WriteXMLDataRow();
    String GetDateString(TField* Field) const;

    // ---- clipboard
    void ToClipboard();
    void SetSYLKToClipboard();
    void SetHTMLToClipboard();
    void SetXMLToClipboard();

    TkxExportOptions& O;
    TkxCustomDBGrid* Grid;
    TkxGridDataLink* Link;
    TDataSet* DataSet;
    TStream* Stream;
    TkxGridExportType Type;
    Integer FFieldCount = 0;
    Boolean QuotesOverridden = false;
    size_t LastLineLength = 64;

    // Column flags: whether each data column is written.
    std::vector<Boolean> Exported;
    // SYLK: per data column the index of its number format in FormatTable.
    std::vector<Integer> FormatIndex;
    std::vector<String> FormatTable;
    // SYLK font records; an entry's position is its index.
    std::vector<String> Fonts;
    Integer RecordCounter = 0;
    Integer TotalWidth = 0;
    Integer RecordCount = 0;
    // Where the SYLK bounds record starts in Text.
    Integer BoundsAt = 0;
    // The collected output (clipboard, SYLK).
    String Text;
    // Encoded bytes waiting for the stream.
    std::vector<Byte> Buffer;
    std::unique_ptr<TEncoding> Encoding;
    TEncoding* SharedEncoding = nullptr;
    // Scratch drawing objects for the colour hooks.
    std::unique_ptr<TFont> ScratchFont;
    std::unique_ptr<TBrush> ScratchBrush;
};

} // namespace velmora
