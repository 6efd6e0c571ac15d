// TkxExportOptions: a grid's records written as the grid shows them (its
// mapped columns, titles, widths, alignments, group headers, footer, fonts
// and colours, and the text each cell paints) as delimited or fixed-width
// text, an HTML table, SYLK or SpreadsheetML, to a file or the clipboard.
//
// Contract: Save checks its grid first (an owner without an active dataset
// raises and no file is touched), writes beside the file and moves the
// result over it only when the export is complete, and puts the grid back
// on the record and screen row it was on. Text written into HTML and XML
// never becomes markup. While the records are walked only paint messages
// are handled, so nothing the user does changes the records under the walk.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/classes/persistent.h"
#include "platform/classes/component.h"
#include "platform/rtl/types.h"

namespace velmora {

class TkxCustomDBGrid;
class TStream;
class TField;
class TFont;
class TBrush;

VELMORA_ENUM(TkxGridExportType, kxgetTxt, kxgetHTML, kxgetSYLK, kxgetXML);
// The encoding of text, HTML and XML files (SYLK files are always ANSI).
VELMORA_ENUM(TkxGridExportEnocodingType, kxetDefault, kxetASCII, kxetBigEndianUnicode, kxetUTF7, kxetUTF8,
             kxetUnicode);
VELMORA_ENUM(TkxExportSaveOption, esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
             esoSaveSelectedOnly, esoAddControls, esoBestColFit, esoShowRecordNo, esoEmbedURL, esoShowAlternating,
             esoTransparentGrid, esoClipboard);
using TkxExportSaveOptions = TSet<TkxExportSaveOption>;

// The options a new export object starts with.
inline const TkxExportSaveOptions kxDefaultExportOptions{esoShowHeader, esoShowTitle, esoDblQuoteFields,
                                                         esoShowAlternating};

class TkxExportOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxExportOptions, TPersistent)
public:
    // AOwner is the grid whose records are written; it is not owned.
    explicit TkxExportOptions(TComponent* AOwner = nullptr);
    ~TkxExportOptions() override;

    // One value as text output quotes it (esoDblQuoteFields): in double
    // quotes with inner quotes doubled; an empty value stays empty, except
    // in fixed-width text.
    virtual String AddQuotes(const String& S);
    // Writes the export to GetFileName (or the clipboard with esoClipboard)
    // and puts the grid back on its record and row.
    virtual void Save();
    // Writes the export to fs (null: the clipboard, or nowhere) and leaves
    // the dataset where the walk ended. Nothing without an active link.
    void ExportToStream(TStream* fs);

    Integer QuotesPad() const { return FOptions.Contains(esoDblQuoteFields) ? 2 : 0; }
    Integer XRecNoOffset() const { return FOptions.Contains(esoShowRecordNo) ? 1 : 0; }

    // FileName, or the program's name up to its first dot plus ".txt" while
    // it is empty (empty at design time).
    String GetFileName() const;
    void SetFileName(const String& Value);
    TkxGridExportType GetExportType() const { return FExportType; }
    void SetExportType(TkxGridExportType Value) { FExportType = Value; }
    const String& GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(const String& Value);
    Boolean IsDelimiterStored() const { return FDelimiter != u","; }
    TkxExportSaveOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxExportSaveOptions Value) { FOptions = Value; }
    const String& GetTitleName() const { return FTitleName; }
    void SetTitleName(const String& Value) { FTitleName = Value; }
    Integer GetOutputWidthinTwips() const { return FOutputWidthinTwips; }
    void SetOutputWidthinTwips(Integer Value) { FOutputWidthinTwips = Value; }
    Integer GetHTMLBorderWidth() const { return FHTMLBorderWidth; }
    void SetHTMLBorderWidth(Integer Value) { FHTMLBorderWidth = Value; }
    TkxGridExportEnocodingType GetEncoding() const { return FEncoding; }
    void SetEncoding(TkxGridExportEnocodingType Value) { FEncoding = Value; }
    // The older HTML clipboard header (only EndHTML filled in).
    Boolean GetUseOldClipboardSaving() const { return FUseOldClipboardSaving; }
    void SetUseOldClipboardSaving(Boolean Value) { FUseOldClipboardSaving = Value; }
    // Adds the SYLK "O;L" record.
    Boolean GetUseA1SYLKReference() const { return FUseA1SYLKReference; }
    void SetUseA1SYLKReference(Boolean Value) { FUseA1SYLKReference = Value; }

    void Assign(TPersistent* Source) override;

    // The grid given to the constructor.
    TComponent* Owner = nullptr;

private:
    class TRun;
    friend class TRun;
    // The grid's colour and title hooks, as painting asks them.
    static void CalcCellColors(TkxCustomDBGrid* Grid, TField* Field, TFont* AFont, TBrush* ABrush);
    static void CalcTitleAttributes(TkxCustomDBGrid* Grid, const String& FieldName, TFont* AFont, TBrush* ABrush,
                                    TAlignment& Alignment);
    TkxCustomDBGrid* CheckedGrid() const;

    String FFileName;
    TkxGridExportType FExportType = kxgetTxt;
    String FDelimiter = u",";
    TkxExportSaveOptions FOptions = kxDefaultExportOptions;
    String FTitleName;
    Integer FOutputWidthinTwips = 0;
    Integer FHTMLBorderWidth = 1;
    Boolean FUseOldClipboardSaving = false;
    Boolean FUseA1SYLKReference = false;
    TkxGridExportEnocodingType FEncoding = kxetUnicode;
};

} // namespace velmora
