// The options object, Save and the driver that walks the records, the
// output sink and the text format.
#include "dbgrid/kxexport.h"

#include "dbgrid/kxexport_internal.h"
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/wholefile.h"
#include "platform/windows/application.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/queue.h"

#include <algorithm>
#include <typeinfo>

namespace velmora {

// Writes the records of a grid's dataset as text, HTML, SYLK or XML, to a file or to the
// clipboard. Save checks the grid, opens the file, runs the export and puts the dataset and the
// grid row back. ExportToStream hands the work to a TRun, whose Execute chooses the columns, then
// emits header, rows and closing text in that order. What is produced passes through Emit, which
// either gathers it in Text for one delivery at the end or encodes it into Buffer, which Flush
// writes out in blocks. This file holds the text format and the escaping helpers; TRun keeps the
// state of a single export.
VELMORA_PUBLISHED(TkxExportOptions) {
    using T = TkxExportOptions;
    r.Property(u"Delimiter", &T::GetDelimiter, &T::SetDelimiter).Stored(&T::IsDelimiterStored);
    r.Property(u"ExportType", &T::GetExportType, &T::SetExportType).Default(kxgetTxt);
    r.Property(u"FileName", &T::GetFileName, &T::SetFileName);
    r.Property(u"HTMLBorderWidth", &T::GetHTMLBorderWidth, &T::SetHTMLBorderWidth).Default(1);
    r.Property(u"Options", &T::GetOptions, &T::SetOptions).Default(kxDefaultExportOptions);
    r.Property(u"OutputWidthinTwips", &T::GetOutputWidthinTwips, &T::SetOutputWidthinTwips).Default(0);
    r.Property(u"TitleName", &T::GetTitleName, &T::SetTitleName);
    r.Property(u"Encoding", &T::GetEncoding, &T::SetEncoding).Default(kxetUnicode);
    r.Property(u"UseOldClipboardSaving", &T::GetUseOldClipboardSaving, &T::SetUseOldClipboardSaving)
        .Default(false)
        .Public();
    r.Property(u"UseA1SYLKReference", &T::GetUseA1SYLKReference, &T::SetUseA1SYLKReference)
        .Default(false)
        .Public();
}

TkxExportOptions::TkxExportOptions(TComponent* AOwner) : Owner(AOwner) {}

TkxExportOptions::~TkxExportOptions() = default;

// Copies the settings field by field and leaves Owner alone, so the target still exports its own
// grid. FFileName is copied raw: an empty name stays empty and GetFileName goes on deriving one. A
// source of another class, or null, goes to the base class.
void TkxExportOptions::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxExportOptions*>(Source)) {
        FFileName = s->FFileName;
        FExportType = s->FExportType;
        FDelimiter = s->FDelimiter;
        FOptions = s->FOptions;
        FTitleName = s->FTitleName;
        FOutputWidthinTwips = s->FOutputWidthinTwips;
        FHTMLBorderWidth = s->FHTMLBorderWidth;
        FUseOldClipboardSaving = s->FUseOldClipboardSaving;
        FUseA1SYLKReference = s->FUseA1SYLKReference;
        FEncoding = s->FEncoding;
        return;
    }
    TPersistent::Assign(Source);
}

String TkxExportOptions::GetFileName() const {
    if (!FFileName.empty()) return FFileName;
    // The derived name is worked out at each call and not kept in FFileName. While the owner is
    // being designed the answer is empty instead of a name taken from the running program.
    if (Owner && Owner->GetComponentState().Contains(csDesigning)) return String();
    const String exe = Application ? Application->GetExeName() : String();
    String name = kxExtractFileNameOnly(exe);
    // A program name without a dot is the whole name here, not an empty one.
    if (name.empty()) name = ExtractFileName(exe);
    return name + u".txt";
}

void TkxExportOptions::SetFileName(const String& Value) {
    if (Value != FFileName) FFileName = Value;
}

void TkxExportOptions::SetDelimiter(const String& Value) {
    if (Value != FDelimiter) FDelimiter = Value;
}

// With esoDblQuoteFields on, wraps the value in quotes and doubles those inside: a"b becomes
// "a""b". An empty value stays bare in delimited output, but is quoted in fixed-width text, where
// each cell has to fill its column.
String TkxExportOptions::AddQuotes(const String& S) {
    if (!FOptions.Contains(esoDblQuoteFields)) return S;
    const Boolean fixedWidth = FExportType == kxgetTxt && FDelimiter.empty();
    if (S.empty() && !fixedWidth) return S;
    return u"\"" + TRun::ReplaceStrWithStr(S, u"\"", u"\"\"") + u"\"";
}

// The empty draw state makes the grid work out the colors of an ordinary cell, so focus and
// selection on the screen do not reach the output.
void TkxExportOptions::CalcCellColors(TkxCustomDBGrid* Grid, TField* Field, TFont* AFont, TBrush* ABrush) {
    Grid->DoCalcCellColors(Field, TGridDrawState{}, false, AFont, ABrush);
}

void TkxExportOptions::CalcTitleAttributes(TkxCustomDBGrid* Grid, const String& FieldName, TFont* AFont,
                                           TBrush* ABrush, TAlignment& Alignment) {
    Grid->DoCalcTitleAttributes(FieldName, AFont, ABrush, Alignment);
}

// The grid, checked before anything is opened: an export needs a grid with
// an open dataset behind its data source.
TkxCustomDBGrid* TkxExportOptions::CheckedGrid() const {
    auto* grid = dynamic_cast<TkxCustomDBGrid*>(Owner);
    if (!grid) throw EInvalidOperation(u"The export has no grid to write");
    TDataSource* source = grid->GetDataSource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    if (!ds) throw EInvalidOperation(u"The grid " + grid->GetName() + u" has no dataset to export");
    // Both have to be active, because the run walks the dataset but takes its fields and their
    // count from the grid's data link.
    if (!ds->GetActive() || !grid->GetDataLink()->GetActive())
        throw EInvalidOperation(u"The dataset of the grid " + grid->GetName() + u" is not open");
    return grid;
}

void TkxExportOptions::Save() {
    TkxCustomDBGrid* grid = CheckedGrid();
    TDataSet* ds = grid->GetDataSource()->GetDataSet();
    std::unique_ptr<TReplacingFileStream> file;
    // For the clipboard the file stays null, and that null stream is what ExportToStream receives.
    // The file is opened before the controls are disabled, so a failure here leaves nothing to
    // restore.
    if (!FOptions.Contains(esoClipboard)) file = std::make_unique<TReplacingFileStream>(GetFileName());

    // The controls stop following the dataset during the walk. The bookmark and the screen row are
    // both noted first, since returning to the record alone may show it on a different row.
    ds->DisableControls();
    TBookmark bookmark = ds->GetBookmark();
    const Integer row = grid->GetActiveRow();
    // Back on the record, with the controls following again, and the record
    // on the screen row it was on: a move by as many records as lie between
    // that row and the window's edge brings the window back around it.
    auto restore = [&] {
        // If the record can't be found again, the bookmark is still freed and the controls are
        // enabled before the error goes on. DisableControls must stay paired with EnableControls
        // on both paths.
        try {
            if (!bookmark.empty()) ds->GotoBookmark(bookmark);
        } catch (...) {
            ds->FreeBookmark(bookmark);
            ds->EnableControls();
            throw;
        }
        ds->FreeBookmark(bookmark);
        ds->EnableControls();
        const Integer now = grid->GetActiveRow();
        if (now == row) return;
        // Example with 10 visible rows and the record formerly on row 5: if it is now on row 2,
        // moving 5 records up takes the window to its top edge, and setting row 5 returns to the
        // record. If it is now on row 8, the move is 10 - 1 - 5 = 4 records down, and row 5 is
        // again 4 above the bottom row.
        const Integer distance = now < row ? -row : grid->GetVisibleRowCount() - 1 - row;
        if (distance != 0) {
            ds->MoveBy(distance);
            grid->SetActiveRow(row);
        }
    };
    try {
        ExportToStream(file.get());
        // Commit runs only after the whole export has succeeded. On an error the stream is
        // released without it.
        if (file) file->Commit();
    } catch (...) {
        file.reset();
        // An error raised while restoring is dropped here, so that the caller gets the export's
        // own error, which is the one that explains the failure.
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    file.reset();
    restore();
}

// Unlike Save, this returns without an error when there is no grid or open data link, and it
// neither disables the controls nor restores the record. A null stream only suits the clipboard,
// as Emit otherwise drops the output.
void TkxExportOptions::ExportToStream(TStream* fs) {
    auto* grid = dynamic_cast<TkxCustomDBGrid*>(Owner);
    if (!grid || !grid->GetDataLink()->GetActive() || !grid->GetDataLink()->GetDataSet()) return;
    TRun run(*this, grid, fs);
    run.Execute();
}

// ---- the driver

TkxExportOptions::TRun::TRun(TkxExportOptions& AOptions, TkxCustomDBGrid* AGrid, TStream* AStream)
    : O(AOptions), Grid(AGrid), Link(AGrid->GetDataLink()), DataSet(Link->GetDataSet()), Stream(AStream),
      Type(AOptions.FExportType), ScratchFont(std::make_unique<TFont>()), ScratchBrush(std::make_unique<TBrush>()) {
    FFieldCount = Link->GetFieldCount();
    // A descendant's own quoting must see every value.
    QuotesOverridden = typeid(O) != typeid(TkxExportOptions);
    // An encoding and a buffer are needed only for output that is streamed as it is made. The
    // buffer reserves 128 KB while Emit flushes from 64 KB on, which leaves room for a large last
    // piece without reallocating.
    if (Stream && !Collects()) {
        switch (O.FEncoding) {
        case kxetDefault: SharedEncoding = TEncoding::ANSI(); break;
        case kxetASCII: SharedEncoding = TEncoding::ASCII(); break;
        case kxetBigEndianUnicode: SharedEncoding = TEncoding::BigEndianUnicode(); break;
        case kxetUTF7: SharedEncoding = TEncoding::UTF7(); break;
        case kxetUTF8: SharedEncoding = TEncoding::UTF8(); break;
        case kxetUnicode: SharedEncoding = TEncoding::Unicode(); break;
        }
        Buffer.reserve(size_t(1) << 17);
    }
}

TkxExportOptions::TRun::~TRun() = default;

// True when the output is kept in Text until the end. SYLK is collected even when it goes to a
// file, so Execute writes it itself and Flush has nothing to do.
Boolean TkxExportOptions::TRun::Collects() const { return O.FOptions.Contains(esoClipboard) || Type == kxgetSYLK; }

Integer TkxExportOptions::TRun::ExportedCount() const {
    return Integer(std::count(Exported.begin(), Exported.end(), true));
}

// Translates a data column to a grid column, lets the grid widen it to the range of its group, and
// translates back. The result is clamped to 0 and FFieldCount - 1, so that ExportedIn can index
// Exported with it.
void TkxExportOptions::TRun::GroupRange(Integer DataCol, Integer& First, Integer& Last) {
    const Integer offset = Grid->XIndicatorOffset();
    Integer start = DataCol + offset, end = DataCol + offset;
    Grid->GroupNameCellRect(DataCol + offset, 0, start, end, false);
    First = std::max(0, getdbcol(start));
    Last = std::min(FFieldCount - 1, getdbcol(end));
}

// Both ends are inclusive and must be valid indexes into Exported. A Last below First gives 0.
Integer TkxExportOptions::TRun::ExportedIn(Integer First, Integer Last) const {
    Integer n = 0;
    for (Integer i = First; i <= Last; ++i)
        if (Exported[i]) ++n;
    return n;
}

void TkxExportOptions::TRun::Execute() {
    const Boolean toClipboard = O.FOptions.Contains(esoClipboard);
    // The records are counted in a walk of their own before the XML header is emitted. It leaves
    // the dataset at its end, so the row loop has to start from First again.
    if (Type == kxgetXML) {
        DataSet->First();
        while (!DataSet->Eof()) {
            ++RecordCount;
            DataSet->Next();
        }
    }
    Exported.assign(FFieldCount, true);
    FormatIndex.assign(FFieldCount, 0);
    for (Integer i = 0; i < FFieldCount; ++i) {
        Boolean accept = true;
        // The grid can refuse a column by clearing accept; a column without a field is not asked
        // about and stays in. This must be settled before the header, because header and rows both
        // skip columns by Exported.
        if (TField* f = FieldOf(i)) Grid->DoExportField(Grid, f, accept);
        Exported[i] = accept;
        // Each accepted column adds 5 to its pixel width: columns of 100 and 60 make a total of
        // 170.
        if (accept) TotalWidth += PixelWidth(i) + 5;
    }

    if (Stream && !Collects()) {
        // The byte order mark goes straight into the buffer ahead of the header, as raw bytes that
        // must not be encoded. The other encodings get none.
        const TBytes mark = [&]() -> TBytes {
            switch (O.FEncoding) {
            case kxetUTF8: return {0xEF, 0xBB, 0xBF};
            case kxetUnicode: return {0xFF, 0xFE};
            case kxetBigEndianUnicode: return {0xFE, 0xFF};
            default: return {};
            }
        }();
        Buffer.insert(Buffer.end(), mark.begin(), mark.end());
    }

    // esoShowHeader only governs the text format. The other three formats always emit their
    // header, whatever the option says.
    if (Has(esoShowHeader) || Type != kxgetTxt) {
        switch (Type) {
        case kxgetTxt: Emit(TextHeader()); break;
        case kxgetHTML: Emit(HTMLHeader()); break;
        case kxgetSYLK: Emit(WriteSYLKHeader()); break;
        case kxgetXML: Emit(WriteXMLHeader()); break;
        }
    }

    auto row = [&] {
        switch (Type) {
        case kxgetTxt: Emit(TextRow()); break;
        case kxgetHTML: Emit(HTMLRow()); break;
        case kxgetSYLK: Emit(WriteSYLKDataRow()); break;
        case kxgetXML: Emit(WriteXMLDataRow()); break;
        }
        // Paint now and then: looking for windows to paint after every
        // record would cost more than writing the record.
        if (RecordCounter % 32 == 1) PumpPaintMessages();
    };
    // RecordCounter is here the position within the selection, so the third selected record is
    // numbered 3 wherever it lies in the dataset.
    if (Has(esoSaveSelectedOnly)) {
        const Integer count = Grid->GetSelectedBookmarkCount();
        for (Integer i = 0; i < count; ++i) {
            RecordCounter = i + 1;
            DataSet->GotoBookmark(Grid->GetSelectedBookmark(i));
            row();
        }
        if (count == 0 && Type == kxgetHTML) Emit(HTMLNoRecordsRow());
    } else {
        DataSet->First();
        while (!DataSet->Eof()) {
            ++RecordCounter;
            row();
            DataSet->Next();
        }
    }

    switch (Type) {
    case kxgetHTML: Emit(u"</TBODY>\r\n</BODY>\r\n</TABLE>\r\n</HTML>\r\n"); break;
    case kxgetXML: Emit(u"  </Table>\r\n </Worksheet>\r\n</Workbook>\r\n"); break;
    case kxgetSYLK: SYLKFinish(); break;
    case kxgetTxt: break;
    }

    if (toClipboard) {
        ToClipboard();
    } else if (Stream && Type == kxgetSYLK) {
        // Collected SYLK text is always encoded as ANSI; the Encoding option is not consulted.
        const TBytes bytes = TEncoding::ANSI()->GetBytes(Text);
        if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    } else if (Stream) {
        // The line list's own line break after the last line.
        Emit(u"\r\n");
        // Writes what is left below the 64 KB mark. The destructor does not flush, so without this
        // call the tail of the export would be lost.
        Flush();
    }
}

void TkxExportOptions::TRun::ToClipboard() {
    Clipboard()->Clear();
    switch (Type) {
    case kxgetTxt: Clipboard()->SetAsText(Text); break;
    case kxgetHTML: SetHTMLToClipboard(); break;
    case kxgetSYLK: SetSYLKToClipboard(); break;
    case kxgetXML: SetXMLToClipboard(); break;
    }
}

// Only paint messages: keys, clicks and posted commands wait in the queue
// until the export ends, so nothing moves the records under the walk. A
// quit request is left for the message loop.
void TkxExportOptions::TRun::PumpPaintMessages() {
    TMsg msg;
    // The limit of 16 keeps a window that never validates its area from holding up the export,
    // since Windows goes on producing WM_PAINT for it. WM_QUIT can arrive despite the paint-only
    // filter, hence the check below.
    for (Integer i = 0; i < 16 && PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(Integer(msg.wParam));
            break;
        }
        DispatchMessage(msg);
    }
}

// ---- the output sink

void TkxExportOptions::TRun::Emit(const String& S) {
    if (Collects()) {
        Text += S;
        return;
    }
    if (!Stream) return;
    EncodeToBuffer(S);
    if (Buffer.size() >= (size_t(1) << 16)) Flush();
}

// Appends the encoded text to Buffer. Each call stands alone, so a surrogate pair must not be
// split between two Emit calls.
void TkxExportOptions::TRun::EncodeToBuffer(const String& S) {
    switch (O.FEncoding) {
    case kxetUnicode: {
        const size_t at = Buffer.size();
        Buffer.resize(at + S.size() * 2);
        // Low byte first, matching the FF FE mark: the letter A becomes 41 00.
        Byte* out = Buffer.data() + at;
        for (Char c : S) {
            *out++ = Byte(c & 0xFF);
            *out++ = Byte(c >> 8);
        }
        return;
    }
    case kxetUTF8: {
        const size_t n = S.size();
        // ASCII, the usual case, goes in one pass.
        size_t ascii = 0;
        while (ascii < n && S[ascii] < 0x80) ++ascii;
        const size_t at = Buffer.size();
        Buffer.resize(at + ascii);
        for (size_t i = 0; i < ascii; ++i) Buffer[at + i] = Byte(S[i]);
        for (size_t i = ascii; i < n; ++i) {
            Cardinal c = S[i];
            if (c < 0x80) {
                Buffer.push_back(Byte(c));
                continue;
            }
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && S[i + 1] >= 0xDC00 && S[i + 1] < 0xE000) {
                // Joins a surrogate pair and steps over its second half. D83D DE00 gives 10000 +
                // F400 + 200 = 1F600 in hex, which the code below turns into F0 9F 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (Cardinal(S[++i]) - 0xDC00);
            } else if (c >= 0xD800 && c < 0xE000) {
                c = 0xFFFD; // a lone surrogate has no UTF-8 form
            }
            // The branches write the lead byte and the middle bytes; the last six bits follow in
            // the shared line after them. Hex E9 becomes C3 A9, and 20AC becomes E2 82 AC.
            if (c < 0x800) {
                Buffer.push_back(Byte(0xC0 | (c >> 6)));
            } else if (c < 0x10000) {
                Buffer.push_back(Byte(0xE0 | (c >> 12)));
                Buffer.push_back(Byte(0x80 | ((c >> 6) & 0x3F)));
            } else {
                Buffer.push_back(Byte(0xF0 | (c >> 18)));
                Buffer.push_back(Byte(0x80 | ((c >> 12) & 0x3F)));
                Buffer.push_back(Byte(0x80 | ((c >> 6) & 0x3F)));
            }
            Buffer.push_back(Byte(0x80 | (c & 0x3F)));
        }
        return;
    }
    default: {
        // Serves ANSI, ASCII, big-endian Unicode and UTF-7. SharedEncoding is set by the
        // constructor under the same condition that lets Emit get this far: a stream, and output
        // that is not collected.
        const TBytes bytes = SharedEncoding->GetBytes(S);
        Buffer.insert(Buffer.end(), bytes.begin(), bytes.end());
    }
    }
}

void TkxExportOptions::TRun::Flush() {
    if (Buffer.empty() || !Stream) return;
    Stream->WriteBuffer(Buffer.data(), Int64(Buffer.size()));
    Buffer.clear();
}

// ---- text

String TkxExportOptions::TRun::Pad(const String& S, Integer Width, Boolean Right) const {
    // Only ever adds spaces: a value that is too long is returned whole and pushes the rest of its
    // line to the right. "ab" padded to 5 on the right side becomes three spaces and "ab".
    const Integer n = Integer(S.size());
    if (n >= Width) return S;
    return Right ? String(size_t(Width - n), u' ') + S : S + String(size_t(Width - n), u' ');
}

String TkxExportOptions::TRun::TextHeader() {
    const Boolean fixed = O.FDelimiter.empty();
    String line;
    // In fixed-width text the record number takes 8 characters and a space, and TextRow must use
    // the same measure to stay in line with the header.
    if (Has(esoShowRecordNo)) line += fixed ? Pad(u"#", 8, true) + u" " : O.AddQuotes(u"#") + O.FDelimiter;
    Boolean first = true;
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        // The separator goes before each exported column except the first, so a refused column
        // leaves no empty place behind.
        if (!first) line += fixed ? String(u" ") : O.FDelimiter;
        first = false;
        TkxColumn* column = ColumnOf(i);
        const String title = O.AddQuotes(ReplaceStrWithStr(column->GetDisplayLabel(), u"~", u" "));
        if (fixed) {
            const TField* f = FieldOf(i);
            // Centered fields count as right-aligned here, as everything but taLeftJustify does.
            // TextRow applies the same test.
            const Boolean right = f && f->GetAlignment() != taLeftJustify;
            line += Pad(title, column->GetDisplayWidth() + O.QuotesPad(), right);
        } else {
            line += title;
        }
    }
    return line + u"\r\n";
}

String TkxExportOptions::TRun::TextRow() {
    const Boolean fixed = O.FDelimiter.empty();
    const Boolean quoted = Has(esoDblQuoteFields);
    String line;
    // Reserves the length of the previous line plus 16, as neighboring rows tend to be about
    // equally long.
    line.reserve(LastLineLength);
    if (Has(esoShowRecordNo)) {
        const String number = O.AddQuotes(IntToStr(RecordCounter));
        line += fixed ? Pad(number, 8, true) + u" " : number + O.FDelimiter;
    }
    Boolean first = true;
    for (Integer i = 0; i < FFieldCount; ++i) {
        if (!Exported[i]) continue;
        if (!first) line += fixed ? String(u" ") : O.FDelimiter;
        first = false;
        // A shortcut for delimited output that avoids a temporary string per cell. It has to give
        // the same result as AddQuotes, including the bare empty value, so a change to one must be
        // made in the other.
        if (!fixed && !QuotesOverridden) {
            // The cell's text goes straight in, quoted as AddQuotes would.
            const String text = CellText(i);
            if (!quoted || text.empty()) {
                line += text;
                continue;
            }
            line += u'"';
            for (Char c : text) {
                if (c == u'"') line += u'"';
                line += c;
            }
            line += u'"';
            continue;
        }
        const String value = O.AddQuotes(CellText(i));
        if (fixed) {
            TkxColumn* column = ColumnOf(i);
            const TField* f = FieldOf(i);
            const Boolean right = f && f->GetAlignment() != taLeftJustify;
            // The column is as wide as the longer of label and display width. With a 12-character
            // label and a display width of 10, the header prints its 12 characters uncut and the
            // values are padded to 12 as well.
            const Integer width = kxmax(Integer(column->GetDisplayLabel().size()) + O.QuotesPad(),
                                        column->GetDisplayWidth() + O.QuotesPad());
            line += Pad(value, width, right);
        } else {
            line += value;
        }
    }
    line += u"\r\n";
    LastLineLength = line.size() + 16;
    return line;
}

// ---- shared pieces

String TkxExportOptions::TRun::ReplaceStrWithStr(const String& S, const String& Pattern, const String& By) {
    // An empty pattern would be found at every position without moving forward, and the loop would
    // not end.
    if (Pattern.empty()) return S;
    String out;
    size_t from = 0;
    for (;;) {
        const size_t at = S.find(Pattern, from);
        if (at == String::npos) break;
        out.append(S, from, at - from);
        out += By;
        // The search resumes behind the match in the source, so inserted text is not searched
        // again. That is what lets a quote be replaced by two quotes.
        from = at + Pattern.size();
    }
    // A match always moves from past 0, so 0 means nothing was found.
    if (from == 0) return S;
    out.append(S, from, String::npos);
    return out;
}

// Works in one pass over the source, so the ampersands of the entities it inserts are not escaped
// again. Text without any of the five characters is returned as it is.
String TkxExportOptions::TRun::EscapeMarkup(const String& S) {
    if (S.find_first_of(u"&<>\"'") == String::npos) return S;
    String out;
    out.reserve(S.size() + 16);
    for (Char c : S) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Quotes regardless of esoDblQuoteFields, and an empty value becomes a pair of quotes.
String TkxExportOptions::TRun::SYLKString(const String& S) { return u"\"" + ReplaceStrWithStr(S, u"\"", u"\"\"") + u"\""; }

} // namespace velmora
