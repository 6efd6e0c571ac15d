// The RTF reader: bytes in, a document out. It streams: Feed takes the input
// in chunks of any size (a control word may be cut anywhere) and appends to
// the target document as it goes; Finish ends the input. Only the unfinished
// token between two chunks is held back.
//
// What it understands: the font and colour tables; character formats (\b
// \i \ul \strike \fs \f \cf \highlight \cb \plain \protect) and paragraph
// formats (\pard \ql \qr \qc \qj \li \ri \fi \sb \sa \sl \slmult \tx with
// its alignments); \par \tab \line and the character words and symbols;
// \sect and \page as paragraph ends; bullets and numbering (\pn, and
// Word's \listtable, \listoverridetable, \ls and \ilvl as far as the
// model holds them, else the {\listtext} marker is kept as text); \'hh in
// the font's code page (its \fcharset or \cpg), else the document's
// (\ansicpg, \mac, \pca, \pc); \uN with the \ucN fallback count, and \upr
// by its \ud form; hyperlink fields (their result is link text, their
// address kept unless it is the text itself; a paragraph mark in a result
// is not link text). A {\pict ...} group becomes a
// picture object (hex or \bin data), an {\object ...} group an opaque object
// kept as its RTF text. {\*\...} groups and destinations it does not know
// are skipped whole.
//
// Broken input never stops it: GetError tells that the groups did not
// balance (or nested deeper than it follows); what was read stays.
#pragma once

#include "platform/richtext/richdoc.h"

#include <memory>
#include <string>

namespace velmora {

class TRtfReader {
public:
    // Appends to Target; Base is the format \plain returns to.
    TRtfReader(TRichDocument& Target, const TRichCharFormat& Base);
    ~TRtfReader();

    void Feed(const Byte* Data, std::size_t Count);
    void Finish();

    Boolean GetError() const;
    // The document's code page (\ansicpg, else 1252).
    Integer GetCodePage() const;

    // Whether bytes start as RTF does ("{\rtf"); false also when fewer than
    // five bytes are given.
    static Boolean LooksLikeRtf(const Byte* Data, std::size_t Count);

    // The whole of S, read into a new document.
    static TRichDocument Read(const std::string& S, const TRichCharFormat& Base, Boolean* Error = nullptr);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The code page of a font character set (\fcharset, LOGFONT's lfCharSet):
// 0 for ANSI and DEFAULT, which use the document's.
Integer CharsetCodePage(Integer Charset);

// Decodes bytes in a code page; unknown code pages decode as 1252.
String DecodeCodePage(Integer CodePage, const Byte* Data, std::size_t Count);

} // namespace velmora
