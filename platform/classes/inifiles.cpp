/*
 * Reads and writes ini files while keeping comments, blank lines and key order. Text is decoded,
 * split into lines and grouped by section header in a TIniDocument; lookups compare folded names,
 * and saving joins the line texts again. TMemIniFile holds one document, changes it in memory and
 * writes the file in UpdateFile, whereas TIniFile reads the file anew for a call and rewrites it
 * whole after a change. Both check the names and values given to WriteString, so that a written
 * entry can be found again. Typed access in TCustomIniFile is built on ReadString and WriteString.
 */
#include "platform/classes/inifiles.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"

#include <algorithm>
#include <vector>

namespace velmora {

// ---- the file's lines, in sections

namespace inidetail {

// Text is what gets saved; the other fields are derived from it for lookups, so a change to Text
// must keep them in step. The value is not cached but cut out of Text on demand.
struct TIniLine {
    String Text; // the line as read, or as last written, without its line break
    String Key;  // a key line's trimmed name
    String Fold; // Key as compared
    Boolean IsKey = false;
    Boolean HasValue = false;
};

// A section header and the lines under it. The first part has no header: it
// holds what comes before any section.
struct TIniPart {
    Boolean HasHeader = false;
    String Name;
    String Fold;
    String Header; // the header line as read
    std::vector<TIniLine> Lines;
};

namespace {

Boolean IsQuote(Char c) {
    return c == u'"' || c == u'\'';
}

Boolean IsQuoted(const String& s) {
    return s.size() >= 2 && IsQuote(s.front()) && s.back() == s.front();
}

// The value of a key line, as the profile functions answer it.
String ValueOfLine(const String& Text) {
    // Splits at the first equals sign, so a=b=c has the value b=c. Call it only for lines with
    // HasValue set: without an equals sign the search result wraps to 0 and the entire line would
    // come back.
    String value = Trim(Text.substr(Text.find(u'=') + 1));
    return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// The text stored for a value: quoted when reading would otherwise change it.
String StoredValue(const String& Value) {
    // One pair of quotes comes off on reading, so a value that is itself quoted gets a second
    // pair: "x" is stored as ""x"" and reads back as "x". Outer blanks are protected the same way.
    Boolean quote = Trim(Value) != Value || IsQuoted(Value);
    return quote ? u"\"" + Value + u"\"" : Value;
}

Boolean HasLineBreak(const String& s) {
    return s.find_first_of(u"\r\n") != String::npos;
}

} // namespace

class TIniDocument {
public:
    explicit TIniDocument(Boolean CaseSensitive) : FCaseSensitive(CaseSensitive) { Clear(); }

    String LineBreak = sLineBreak;

    // FParts is never empty: a headerless first part remains, which lets the other methods use
    // back() without a check.
    void Clear() {
        FParts.clear();
        FParts.emplace_back();
    }

    // Names keep their spelling; only the folded forms are recomputed. Parts [A] and [a] are one
    // section while case is ignored and two once it counts.
    void SetCaseSensitive(Boolean Value) {
        FCaseSensitive = Value;
        for (auto& part : FParts) {
            part.Fold = FoldOf(part.Name);
            for (auto& line : part.Lines)
                line.Fold = FoldOf(line.Key);
        }
    }

    // The first break seen decides the one used for saving, so a file with mixed breaks becomes
    // uniform when written. Text without a break gets the platform's.
    void SetText(const String& Text) {
        std::vector<String> lines;
        size_t start = 0;
        Boolean breakSeen = false;
        LineBreak = sLineBreak;
        for (size_t i = 0; i < Text.size(); ++i) {
            if (Text[i] != u'\r' && Text[i] != u'\n') continue;
            Boolean crlf = Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n';
            if (!breakSeen) LineBreak = crlf ? u"\r\n" : String(1, Text[i]);
            breakSeen = true;
            lines.push_back(Text.substr(start, i - start));
            if (crlf) ++i;
            start = i + 1;
        }
        if (start < Text.size()) lines.push_back(Text.substr(start));
        SetLines(lines);
    }

    // A break follows the last line too, so a file that ended without one gains it on saving.
    String GetText() const {
        String text;
        for (const auto& line : GetLines())
            text += line + LineBreak;
        return text;
    }

    void SetLines(const std::vector<String>& Lines) {
        Clear();
        for (const auto& text : Lines) {
            String trimmed = Trim(text);
            if (!trimmed.empty() && trimmed.front() == u'[') {
                size_t close = trimmed.find(u']');
                TIniPart part;
                part.HasHeader = true;
                // For [ab] x the bracket closes at 3 and two characters are taken, ab; the
                // trailing text survives in Header. Without a closing bracket the rest of the line
                // is the name.
                part.Name = Trim(trimmed.substr(1, close == String::npos ? String::npos : close - 1));
                part.Fold = FoldOf(part.Name);
                part.Header = text;
                FParts.push_back(std::move(part));
                continue;
            }
            TIniLine line;
            line.Text = text;
            // Lines before the first header, blank lines and those starting with a semicolon are
            // carried along but never match a key. A line without an equals sign is a key with no
            // value.
            if (FParts.back().HasHeader && !trimmed.empty() && trimmed.front() != u';') {
                size_t eq = text.find(u'=');
                line.IsKey = true;
                line.HasValue = eq != String::npos;
                line.Key = line.HasValue ? Trim(text.substr(0, eq)) : trimmed;
                line.Fold = FoldOf(line.Key);
            }
            FParts.back().Lines.push_back(std::move(line));
        }
    }

    std::vector<String> GetLines() const {
        std::vector<String> lines;
        for (const auto& part : FParts) {
            if (part.HasHeader) lines.push_back(part.Header);
            for (const auto& line : part.Lines)
                lines.push_back(line.Text);
        }
        return lines;
    }

    // The first line of the key in the section (in any of its parts).
    const TIniLine* Find(const String& Section, const String& Key) const {
        // The result points into the document, so it must not be kept past a change to it.
        String section = FoldOf(Trim(Section));
        String key = FoldOf(Trim(Key));
        for (const auto& part : FParts) {
            if (!IsPartOf(part, section)) continue;
            for (const auto& line : part.Lines)
                if (line.IsKey && line.Fold == key) return &line;
        }
        return nullptr;
    }

    Boolean SectionExists(const String& Section) const {
        String section = FoldOf(Trim(Section));
        return std::any_of(FParts.begin(), FParts.end(),
                           [&](const TIniPart& p) { return IsPartOf(p, section); });
    }

    // Each section once, under the name of its first part.
    std::vector<String> Sections() const {
        std::vector<String> names;
        std::vector<const String*> seen;
        for (const auto& part : FParts) {
            if (!part.HasHeader) continue;
            if (std::any_of(seen.begin(), seen.end(), [&](const String* f) { return *f == part.Fold; }))
                continue;
            seen.push_back(&part.Fold);
            names.push_back(part.Name);
        }
        return names;
    }

    // The first line of each key of the section, in file order.
    std::vector<const TIniLine*> Keys(const String& Section) const {
        String section = FoldOf(Trim(Section));
        std::vector<const TIniLine*> keys;
        for (const auto& part : FParts) {
            if (!IsPartOf(part, section)) continue;
            for (const auto& line : part.Lines) {
                if (!line.IsKey) continue;
                auto same = [&](const TIniLine* k) { return k->Fold == line.Fold; };
                if (std::none_of(keys.begin(), keys.end(), same)) keys.push_back(&line);
            }
        }
        return keys;
    }

    void Write(const String& Section, const String& Ident, const String& Value) {
        String sectionName = Trim(Section);
        String key = Trim(Ident);
        String section = FoldOf(sectionName);
        String fold = FoldOf(key);
        TIniPart* first = nullptr;
        for (auto& part : FParts) {
            if (!IsPartOf(part, section)) continue;
            if (!first) first = &part;
            for (auto& line : part.Lines) {
                if (!line.IsKey || line.Fold != fold) continue;
                // Only the first matching line is rewritten, since it is the one Find answers. The
                // key's spelling in the file is kept, but blanks around it and the equals sign go.
                line.Text = line.Key + u"=" + StoredValue(Value);
                line.HasValue = true;
                return;
            }
        }
        if (!first) first = &AddSection(sectionName);
        TIniLine line;
        line.Text = key + u"=" + StoredValue(Value);
        line.Key = key;
        line.Fold = fold;
        line.IsKey = true;
        line.HasValue = true;
        // After the section's last non-blank line, so the blank line that
        // separates it from the next section stays where it is.
        auto at = first->Lines.end();
        // With the lines a=1 and a blank, the position steps back from 2 to 1 and the new key
        // lands between them. If all lines are blank it lands directly under the header.
        while (at != first->Lines.begin() && Trim((at - 1)->Text).empty())
            --at;
        first->Lines.insert(at, std::move(line));
    }

    // Takes every part with that name, including the comments inside. The preamble has no header
    // and cannot match, so it stays even for an empty section name.
    void EraseSection(const String& Section) {
        String section = FoldOf(Trim(Section));
        std::erase_if(FParts, [&](const TIniPart& p) { return IsPartOf(p, section); });
    }

    // All duplicates go, otherwise the next one would surface as the key's value.
    void DeleteKey(const String& Section, const String& Ident) {
        String section = FoldOf(Trim(Section));
        String fold = FoldOf(Trim(Ident));
        for (auto& part : FParts)
            if (IsPartOf(part, section))
                std::erase_if(part.Lines, [&](const TIniLine& l) { return l.IsKey && l.Fold == fold; });
    }

private:
    String FoldOf(const String& s) const { return FCaseSensitive ? s : AnsiUpperCase(s); }

    static Boolean IsPartOf(const TIniPart& Part, const String& Fold) {
        return Part.HasHeader && Part.Fold == Fold;
    }

    TIniPart& AddSection(const String& Name) {
        // A blank line between what the file holds and the new section.
        TIniPart& last = FParts.back();
        Boolean empty = !last.HasHeader && last.Lines.empty(); // only an empty preamble
        Boolean endsBlank = !last.Lines.empty() && Trim(last.Lines.back().Text).empty();
        // The reference last is finished with before the push_back below, which may move the parts
        // and leave it dangling.
        if (!empty && !endsBlank) last.Lines.push_back(TIniLine{});
        TIniPart part;
        part.HasHeader = true;
        part.Name = Name;
        part.Fold = FoldOf(Name);
        part.Header = u"[" + Name + u"]";
        FParts.push_back(std::move(part));
        return FParts.back();
    }

    std::vector<TIniPart> FParts;
    Boolean FCaseSensitive;
};

} // namespace inidetail

using inidetail::TIniDocument;
using inidetail::TIniLine;

namespace {

// ---- checks of what is written

// Unpaired surrogates are refused everywhere: a UTF-8 file would hold
// U+FFFD instead, and a name would no longer find its entry.
void CheckSection(const String& Section) {
    // Reading ends a name at the first closing bracket, so a]b would come back as a.
    if (Section.find(u']') != String::npos || inidetail::HasLineBreak(Section) || HasUnpairedSurrogate(Section))
        throw EIniFileException(Format(SIniInvalidSection, {Section}));
}

// The trimmed name is checked because that is what Write stores. An equals sign would shift the
// start of the value, and a leading bracket or semicolon would make the line read as a header or a
// comment. An empty name is accepted.
void CheckEntry(const String& Section, const String& Ident, const String& Value) {
    CheckSection(Section);
    String key = Trim(Ident);
    if (key.find(u'=') != String::npos || inidetail::HasLineBreak(key) || HasUnpairedSurrogate(key) ||
        (!key.empty() && (key.front() == u'[' || key.front() == u';')))
        throw EIniFileException(Format(SIniInvalidKey, {Ident}));
    if (inidetail::HasLineBreak(Value)) throw EIniFileException(Format(SIniLineBreak, {key}));
    if (HasUnpairedSurrogate(Value)) throw EIniFileException(Format(SIniUnpairedSurrogate, {key}));
}

// ---- encodings and files

struct TDecoded {
    String Text;
    TEncoding* Encoding = nullptr; // as found, or Given
    Boolean HadBOM = false;
};

// A byte order mark wins over Given, and Given over guessing. Without either, a zero in exactly
// one of the first two bytes picks UTF-16, bytes that are not valid UTF-8 pick ANSI, and the rest
// keep the default encoding. The bytes 61 00 therefore read as little-endian UTF-16.
TDecoded Decode(const TBytes& Bytes, TEncoding* Given) {
    TDecoded result;
    TEncoding* found = nullptr;
    Integer skip = TEncoding::GetBufferEncoding(Bytes, found, TEncoding::Default());
    if (skip > 0) {
        result.HadBOM = true;
    } else if (Given) {
        found = Given;
    } else if (Bytes.size() >= 2 && (Bytes[0] == 0) != (Bytes[1] == 0)) {
        // Ini text starts with an ASCII character: a zero byte beside it is UTF-16.
        found = Bytes[1] == 0 ? TEncoding::Unicode() : TEncoding::BigEndianUnicode();
    } else if (!IsValidUtf8(Bytes.data(), Bytes.size())) {
        found = TEncoding::ANSI();
    }
    result.Encoding = found;
    result.Text = found->GetString(Bytes.data() + skip, Bytes.size() - size_t(skip));
    return result;
}

TBytes Encode(const String& Text, TEncoding* Encoding, Boolean WriteBOM) {
    TBytes bytes = WriteBOM ? Encoding->GetPreamble() : TBytes();
    TBytes body = Encoding->GetBytes(Text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// An empty name stays empty instead of being resolved; for TMemIniFile it means a document with no
// file to load.
String ResolvedName(const String& FileName) {
    return FileName.empty() ? FileName : ResolveConfigFileName(FileName);
}

[[noreturn]] void RaiseWriteError(const String& FileName, const String& Why) {
    throw EIniFileException(Format(SIniFileWriteError, {FileName.empty() ? String(u"''") : FileName, Why}));
}

void WriteFile(const String& FileName, const TIniDocument& Document, TEncoding* Encoding, Boolean WriteBOM) {
    String why;
    if (!TryReplaceWholeFile(FileName, Encode(Document.GetText(), Encoding, WriteBOM), why))
        RaiseWriteError(FileName, why);
}

std::vector<String> KeyNames(const TIniDocument& Document, const String& Section) {
    std::vector<String> names;
    for (const TIniLine* line : Document.Keys(Section))
        names.push_back(line->Key);
    return names;
}

std::vector<String> KeyLines(const TIniDocument& Document, const String& Section) {
    std::vector<String> lines;
    for (const TIniLine* line : Document.Keys(Section))
        lines.push_back(line->HasValue ? line->Key + u"=" + inidetail::ValueOfLine(line->Text) : line->Key);
    return lines;
}

String ReadFrom(const TIniDocument& Document, const String& Section, const String& Ident,
                const String& Default) {
    const TIniLine* line = Document.Find(Section, Ident);
    // A key without an equals sign counts as missing here, though ValueExists finds it. A line
    // such as key= does have a value, the empty string, and does not give Default.
    return line && line->HasValue ? inidetail::ValueOfLine(line->Text) : Default;
}

Integer HexDigit(Char c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

// ---- TCustomIniFile

TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::ReplaceSection(const String& Section, const std::vector<std::pair<String, String>>& Values) {
    EraseSection(Section);
    for (const auto& [ident, value] : Values) WriteString(Section, ident, value);
}

// An absent key, an empty value and text that is no integer all lead to Default, because the
// lookup asks for an empty string.
Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    Integer value;
    return TryStrToInt(ReadString(Section, Ident, String()), value) ? value : Default;
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

// Any non-zero integer is true. Words such as true do not parse as integers and yield Default.
Boolean TCustomIniFile::ReadBool(const String& Section, const String& Ident, Boolean Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, Boolean Value) {
    WriteString(Section, Ident, Value ? u"1" : u"0");
}

// Tries the current format settings first, as WriteFloat writes with them, then the invariant
// ones. Where the decimal separator is a comma, 1.5 can fail the first attempt and still pass the
// second.
Double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, Double Default) {
    String text = ReadString(Section, Ident, String());
    Extended value;
    if (TryStrToFloat(text, value) || TryStrToFloat(text, value, TFormatSettings::Invariant())) return value;
    return Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, Double Value) {
    WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
    TDateTime value;
    return TryStrToDate(ReadString(Section, Ident, String()), value) ? value : Default;
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
    TDateTime value;
    return TryStrToTime(ReadString(Section, Ident, String()), value) ? value : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
    TDateTime value;
    return TryStrToDateTime(ReadString(Section, Ident, String()), value) ? value : Default;
}

void TCustomIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
    WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
    WriteString(Section, Ident, TimeToStr(Value));
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
    WriteString(Section, Ident, DateTimeToStr(Value));
}

// Decodes everything before touching Value, so bad text raises with the stream unchanged. The text
// 4A6F gives the bytes 4A and 6F and the result 2; a missing or empty entry gives 0.
Integer TCustomIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
    String text = ReadString(Section, Name, String());
    TBytes bytes(text.size() / 2);
    Boolean valid = text.size() % 2 == 0;
    for (size_t i = 0; valid && i < bytes.size(); ++i) {
        Integer high = HexDigit(text[2 * i]);
        Integer low = HexDigit(text[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        bytes[i] = Byte(high * 16 + low);
    }
    if (!valid) throw EIniFileException(Format(SIniInvalidBinary, {Name}));
    if (bytes.empty()) return 0;
    Int64 start = Value->GetPosition();
    Value->WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Back to where the data begins, so the caller can read it straight away.
    Value->SetPosition(start);
    return Integer(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
    static constexpr Char digits[] = u"0123456789ABCDEF";
    // Takes what lies between the current position and the end; a position past the end counts as
    // nothing left.
    TBytes bytes(size_t(std::max<Int64>(Value->GetSize() - Value->GetPosition(), 0)));
    Value->ReadBuffer(bytes.data(), Int64(bytes.size()));
    String text;
    text.reserve(bytes.size() * 2);
    for (Byte b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    WriteString(Section, Name, text);
}

Boolean TCustomIniFile::SectionExists(const String& Section) {
    TStringList sections;
    ReadSections(&sections);
    return sections.IndexOf(Section) >= 0;
}

Boolean TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
    TStringList keys;
    ReadSection(Section, &keys);
    return keys.IndexOf(Ident) >= 0;
}

// ---- TMemIniFile

TMemIniFile::TMemIniFile(const String& FileName) : TMemIniFile(FileName, nullptr, false) {}

TMemIniFile::TMemIniFile(const String& FileName, TEncoding* Encoding)
    : TMemIniFile(FileName, Encoding, false) {}

TMemIniFile::TMemIniFile(const String& FileName, TEncoding* Encoding, Boolean CaseSensitive)
    : TCustomIniFile(ResolvedName(FileName)), FDocument(std::make_unique<TIniDocument>(CaseSensitive)),
      FCaseSensitive(CaseSensitive) {
    // The flag and the encoding must be settled before LoadValues, which consults them to choose
    // between detection and the given encoding.
    FGivenEncoding = Encoding != nullptr;
    SetEncodingSlot(Encoding);
    LoadValues();
}

// Defined here because the document type is complete only in this file, and the owning pointer
// needs that to delete it. Changes not saved with UpdateFile are lost.
TMemIniFile::~TMemIniFile() = default;

// Starts from an empty document, so a missing file or an empty name leaves no old entries behind.
// If the file exists but cannot be read, the document stays empty and EIniFileException is raised.
void TMemIniFile::LoadValues() {
    FDocument->Clear();
    FDocument->LineBreak = sLineBreak;
    // Going back to the defaults keeps a reload from inheriting the encoding found in the previous
    // file.
    if (!FGivenEncoding) {
        SetEncodingSlot(nullptr);
        FWriteBOM = true;
    }
    if (FFileName.empty() || !FileExists(FFileName)) return;
    TBytes bytes;
    String why;
    if (!TryReadWholeFile(FFileName, bytes, why))
        throw EIniFileException(Format(SIniFileReadError, {FFileName, why}));
    TDecoded decoded = Decode(bytes, FGivenEncoding ? FEncoding : nullptr);
    FDocument->SetText(decoded.Text);
    if (!FGivenEncoding) {
        SetEncodingSlot(decoded.Encoding);
        // A file found without a byte order mark is saved without one. With an empty preamble the
        // flag changes nothing in the output.
        FWriteBOM = decoded.HadBOM || decoded.Encoding->GetPreamble().empty();
    }
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    return ReadFrom(*FDocument, Section, Ident, Default);
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    CheckEntry(Section, Ident, Value);
    FDocument->Write(Section, Ident, Value);
}

Boolean TMemIniFile::SectionExists(const String& Section) {
    return FDocument->SectionExists(Section);
}

Boolean TMemIniFile::ValueExists(const String& Section, const String& Ident) {
    return FDocument->Find(Section, Ident) != nullptr;
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
    FillStrings(Strings, KeyNames(*FDocument, Section));
}

void TMemIniFile::ReadSections(TStrings* Strings) {
    FillStrings(Strings, FDocument->Sections());
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    FillStrings(Strings, KeyLines(*FDocument, Section));
}

void TMemIniFile::EraseSection(const String& Section) {
    FDocument->EraseSection(Section);
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
    FDocument->DeleteKey(Section, Ident);
}

void TMemIniFile::UpdateFile() {
    WriteFile(FFileName, *FDocument, FEncoding, FWriteBOM);
}

void TMemIniFile::Clear() {
    FDocument->Clear();
}

void TMemIniFile::GetStrings(TStrings* List) {
    FillStrings(List, FDocument->GetLines());
}

void TMemIniFile::SetStrings(TStrings* List) {
    std::vector<String> lines;
    for (Integer i = 0; i < List->GetCount(); ++i)
        lines.push_back(List->Get(i));
    FDocument->SetLines(lines);
}

// Without Reload the entries in memory are kept, and the next UpdateFile writes them under the new
// name.
void TMemIniFile::Rename(const String& FileName, Boolean Reload) {
    FFileName = ResolvedName(FileName);
    if (Reload) LoadValues();
}

void TMemIniFile::SetCaseSensitive(Boolean Value) {
    if (Value == FCaseSensitive) return;
    FCaseSensitive = Value;
    FDocument->SetCaseSensitive(Value);
}

// Affects how the document is saved; what is already loaded is not decoded again. From here on
// LoadValues also stops guessing, though a byte order mark in the file still decides how it is
// read.
void TMemIniFile::SetEncoding(TEncoding* Value) {
    SetEncodingSlot(Value);
    FGivenEncoding = true;
    FWriteBOM = true;
}

// Null stands for the default encoding. FOwnedEncoding holds a copy only while FEncoding is not a
// standard one, and passing the current encoding changes nothing, which spares copying our own
// copy.
void TMemIniFile::SetEncodingSlot(TEncoding* Value) {
    if (!Value) Value = TEncoding::Default();
    if (Value == FEncoding) return;
    if (TEncoding::IsStandardEncoding(Value)) {
        FEncoding = Value;
        FOwnedEncoding.reset();
    } else {
        // A caller's encoding may not outlive this object: keep a copy.
        FOwnedEncoding.reset(Value->Clone());
        FEncoding = FOwnedEncoding.get();
    }
}

// ---- TIniFile

namespace {

// As built, it stands for a file that does not exist yet: an empty document, names compared
// without case, the default encoding with its preamble.
struct TIniFileContent {
    TIniDocument Document{false};
    TEncoding* Encoding = TEncoding::Default();
    Boolean WriteBOM = true;
};

// The file as it is now. A file that cannot be read reads as empty; when the
// content is wanted for a write, that is an error instead.
TIniFileContent ReadIniFile(const String& FileName, Boolean ForWriting) {
    TIniFileContent content;
    if (!FileExists(FileName)) return content;
    TBytes bytes;
    String why;
    if (!TryReadWholeFile(FileName, bytes, why)) {
        // Going on with an empty document would replace the unreadable file by one holding just
        // the new entry.
        if (ForWriting) RaiseWriteError(FileName, why);
        return content;
    }
    TDecoded decoded = Decode(bytes, nullptr);
    content.Document.SetText(decoded.Text);
    content.Encoding = decoded.Encoding;
    content.WriteBOM = decoded.HadBOM || decoded.Encoding->GetPreamble().empty();
    return content;
}

void WriteIniFile(const String& FileName, const TIniFileContent& Content) {
    WriteFile(FileName, Content.Document, Content.Encoding, Content.WriteBOM);
}

} // namespace

TIniFile::TIniFile(const String& FileName) : TCustomIniFile(ResolvedName(FileName)) {}

TIniFile::~TIniFile() = default;

// Reads the file on each call, so changes made by other programs are seen. The document is a
// temporary that lives to the end of the expression, long enough to copy the string out.
String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    return ReadFrom(ReadIniFile(FFileName, false).Document, Section, Ident, Default);
}

// The check comes before any file access, so a refused entry leaves the file as it was.
void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    CheckEntry(Section, Ident, Value);
    TIniFileContent content = ReadIniFile(FFileName, true);
    content.Document.Write(Section, Ident, Value);
    WriteIniFile(FFileName, content);
}

Boolean TIniFile::SectionExists(const String& Section) {
    return ReadIniFile(FFileName, false).Document.SectionExists(Section);
}

Boolean TIniFile::ValueExists(const String& Section, const String& Ident) {
    return ReadIniFile(FFileName, false).Document.Find(Section, Ident) != nullptr;
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
    FillStrings(Strings, KeyNames(ReadIniFile(FFileName, false).Document, Section));
}

void TIniFile::ReadSections(TStrings* Strings) {
    FillStrings(Strings, ReadIniFile(FFileName, false).Document.Sections());
}

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    FillStrings(Strings, KeyLines(ReadIniFile(FFileName, false).Document, Section));
}

void TIniFile::EraseSection(const String& Section) {
    TIniFileContent content = ReadIniFile(FFileName, true);
    // With nothing to erase the file is not rewritten, and a missing one is not created.
    if (!content.Document.SectionExists(Section)) return;
    content.Document.EraseSection(Section);
    WriteIniFile(FFileName, content);
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
    TIniFileContent content = ReadIniFile(FFileName, true);
    if (!content.Document.Find(Section, Ident)) return;
    content.Document.DeleteKey(Section, Ident);
    WriteIniFile(FFileName, content);
}

// Each write of the profile class rewrites the file durably: a section of
// many keys is one rewrite, not one per key.
void TIniFile::ReplaceSection(const String& Section, const std::vector<std::pair<String, String>>& Values) {
    // All entries are checked up front so that one bad entry leaves the old section in place.
    for (const auto& [ident, value] : Values) CheckEntry(Section, ident, value);
    TIniFileContent content = ReadIniFile(FFileName, true);
    if (Values.empty() && !content.Document.SectionExists(Section)) return;
    // An empty list just removes the section. Otherwise it is built anew at the end of the file,
    // without its former comments, and a name given twice ends with its last value.
    content.Document.EraseSection(Section);
    for (const auto& [ident, value] : Values) content.Document.Write(Section, ident, value);
    WriteIniFile(FFileName, content);
}

// Nothing is left to do, as earlier writes have already reached the file.
void TIniFile::UpdateFile() {}

} // namespace velmora
