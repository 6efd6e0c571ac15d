// Ini files: the abstract TCustomIniFile, TMemIniFile (the whole file in
// memory, written by UpdateFile) and TIniFile (every write goes straight to
// the file, as the platform's profile functions do).
//
// The file, as both classes read it:
//   - "[Name]" opens a section; names are compared without case (unless a
//     TMemIniFile is CaseSensitive) and trimmed. A section may appear more
//     than once: its parts are read as one section, the first value of a
//     key wins, and new keys go into its first part.
//   - "Key=Value" inside a section: key and value are trimmed of blanks, and
//     a value in matching double or single quotes loses them. A value that
//     would not survive this (surrounding blanks, surrounding quotes) is
//     written in double quotes, so every string reads back as it was written.
//   - A line without '=' inside a section is a key without a value, as the
//     profile functions hold it: ReadSection lists it, ValueExists answers
//     True, ReadString answers the Default, ReadSectionValues gives the name
//     alone. Writing the key gives it a value.
//   - Lines starting with ';' are comments; they, blank lines and anything
//     before the first section are kept in place but never read.
// Files are read as UTF-16 (little- or big-endian, with a byte-order mark, or
// without one when the file starts with a zero byte in one of its first two)
// or UTF-8 (with or without a mark), and as ANSI when the bytes are not valid
// UTF-8. They are written back in the encoding they were read with, keeping
// the line breaks (CR LF or LF) they had; a new file is UTF-8 without a mark.
//
// A file name without a folder names a file in the user's configuration
// folder (ResolveConfigFileName); FileName answers the resolved name.
//
// Text an ini file cannot hold raises EIniFileException: a line break or an
// unpaired UTF-16 surrogate in a name or value, a key holding '=' or starting
// with '[' or ';', a section name holding ']'. So does a failure to read an existing file or to write
// one (the reason is in the message); a TMemIniFile keeps its data when
// UpdateFile fails, and a file is replaced only by complete new content.
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <memory>
#include <utility>
#include <vector>

namespace velmora {

class TEncoding;
class TStream;
class TStrings;

namespace inidetail {
class TIniDocument;
}

class TCustomIniFile : public TObject {
    VELMORA_CLASS(TCustomIniFile, TObject)
public:
    explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
    ~TCustomIniFile() override;

    virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
    virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;

    // Decimal, or hexadecimal after '$' or "0x"; anything else gives Default.
    virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
    // An integer: zero is False. Written as "1" or "0".
    virtual Boolean ReadBool(const String& Section, const String& Ident, Boolean Default);
    virtual void WriteBool(const String& Section, const String& Ident, Boolean Value);
    // In the global FormatSettings, as FloatToStr writes it; the invariant
    // form ('.' decimals) is read too, so a file survives a change of locale.
    virtual Double ReadFloat(const String& Section, const String& Ident, Double Default);
    virtual void WriteFloat(const String& Section, const String& Ident, Double Value);
    // In the global FormatSettings (DateToStr, TimeToStr, DateTimeToStr);
    // text that does not convert gives Default.
    virtual TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
    virtual TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
    virtual TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
    virtual void WriteDate(const String& Section, const String& Ident, TDateTime Value);
    virtual void WriteTime(const String& Section, const String& Ident, TDateTime Value);
    virtual void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
    // Bytes as hexadecimal text, two upper-case digits a byte. Reading writes
    // the bytes into Value at its position, moves the position back to where
    // they start and answers their count (0 for a missing key); text that is
    // not hexadecimal raises EIniFileException. Writing takes Value from its
    // position to its end.
    virtual Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value);
    virtual void WriteBinaryStream(const String& Section, const String& Name, TStream* Value);

    // The section is in the file (with or without keys).
    virtual Boolean SectionExists(const String& Section);
    // The key is in the section (with or without a value).
    virtual Boolean ValueExists(const String& Section, const String& Ident);
    // Strings gets the key names of the section, in file order.
    virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
    // Strings gets the section names, in file order.
    virtual void ReadSections(TStrings* Strings) = 0;
    // Strings gets a "Key=Value" line per key of the section, in file order.
    virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
    virtual void EraseSection(const String& Section) = 0;
    virtual void DeleteKey(const String& Section, const String& Ident) = 0;
    // The section holds Values (key, value), in their order, and nothing
    // else: what EraseSection and a WriteString of each would leave.
    // A TIniFile checks every entry first and then rewrites its file once.
    virtual void ReplaceSection(const String& Section, const std::vector<std::pair<String, String>>& Values);
    // Makes sure everything written is in the file.
    virtual void UpdateFile() = 0;

    const String& GetFileName() const { return FFileName; }

protected:
    String FFileName;
};

// The whole file in memory: read by the constructor, written by UpdateFile
// (never by the destructor). The encoding given to the constructor reads a
// file without a byte-order mark and writes the file; without one, the
// encoding found when reading writes it back.
class TMemIniFile : public TCustomIniFile {
    VELMORA_CLASS(TMemIniFile, TCustomIniFile)
public:
    explicit TMemIniFile(const String& FileName);
    TMemIniFile(const String& FileName, TEncoding* Encoding);
    TMemIniFile(const String& FileName, TEncoding* Encoding, Boolean CaseSensitive);
    ~TMemIniFile() override;

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    Boolean SectionExists(const String& Section) override;
    Boolean ValueExists(const String& Section, const String& Ident) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    // Writes the whole file (creating its folder); EIniFileException when it
    // cannot, the data staying in memory.
    void UpdateFile() override;

    // Empties the data (the file is untouched until UpdateFile).
    void Clear();
    // The lines of the file as it would be written / replaces the data with
    // the lines of List.
    void GetStrings(TStrings* List);
    void SetStrings(TStrings* List);
    // Targets another file (a bare name resolves as in the constructor); with
    // Reload the data is read from it (empty when it does not exist).
    void Rename(const String& FileName, Boolean Reload);

    Boolean GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(Boolean Value);
    // The encoding UpdateFile writes; a non-standard one is copied. Null
    // restores TEncoding::Default.
    TEncoding* GetEncoding() const { return FEncoding; }
    void SetEncoding(TEncoding* Value);

private:
    void LoadValues();
    void SetEncodingSlot(TEncoding* Value);

    std::unique_ptr<inidetail::TIniDocument> FDocument;
    TEncoding* FEncoding = nullptr;
    std::unique_ptr<TEncoding> FOwnedEncoding;
    Boolean FGivenEncoding = false;
    Boolean FWriteBOM = true;
    Boolean FCaseSensitive = false;
};

// Every call reads the file as it is now; every write, EraseSection and
// DeleteKey rewrites it at once. A missing file reads as empty and is created
// (with its folder) by the first write. An existing file that cannot be read
// reads as empty, and writing to it raises EIniFileException rather than
// replace what could not be read. UpdateFile has nothing left to do.
class TIniFile : public TCustomIniFile {
    VELMORA_CLASS(TIniFile, TCustomIniFile)
public:
    explicit TIniFile(const String& FileName);
    ~TIniFile() override;

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    Boolean SectionExists(const String& Section) override;
    Boolean ValueExists(const String& Section, const String& Ident) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void ReplaceSection(const String& Section, const std::vector<std::pair<String, String>>& Values) override;
    void UpdateFile() override;
};

} // namespace velmora
