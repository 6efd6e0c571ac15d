// Writing a document out: canonical RTF of the whole document or of a range,
// which the RTF reader reads back into the same model, and plain text.
//
// The RTF has one shape: the header (\ansicpg1252, a font table of the faces
// used, a colour table of the colours used), then per paragraph \pard with
// its format when it differs from the previous one, and per run \plain with
// every member of its format. Characters above 0x7F go as \'hh when a
// Western font has them in code page 1252, else as \uN with \'3f as the
// fallback. A numbered paragraph also leads with its marker as text
// ({\pntext}) for readers that do not number; a bullet is U+2022 with 1252's
// byte for it. Link text is written as a HYPERLINK field to its address (or
// to its text, when it keeps none), paragraph marks outside it; pictures as
// {\pict} with hex data, opaque objects as the RTF they were read from.
//
// Plain text ends paragraphs with CR LF; a line break inside a paragraph
// also becomes CR LF, objects are left out. ANSI is the platform's ANSI code
// page, Unicode UTF-16 little-endian without a byte-order mark.
#pragma once

#include "platform/richtext/richdoc.h"

#include <functional>
#include <string>

namespace velmora {

// Receives the output in blocks (of at most 64 KiB).
using TRichSink = std::function<void(const Byte* Data, std::size_t Count)>;

void WriteRtf(const TRichDocument& Doc, Integer Start, Integer End, const TRichSink& Sink);
std::string WriteRtf(const TRichDocument& Doc, Integer Start, Integer End);
inline std::string WriteRtf(const TRichDocument& Doc) { return WriteRtf(Doc, 0, Doc.Length()); }

void WritePlainText(const TRichDocument& Doc, Integer Start, Integer End, Boolean Unicode, const TRichSink& Sink);

// Reads plain text into a document as it arrives: CR LF, CR and LF end
// paragraphs (also across chunks); ANSI bytes are decoded in the platform's
// ANSI code page, Unicode as UTF-16 little-endian (a leading byte-order mark
// is dropped).
class TPlainTextReader {
public:
    TPlainTextReader(TRichDocument& Target, const TRichCharFormat& Format, const TRichParaFormat& Para,
                     Boolean Unicode);
    void Feed(const Byte* Data, std::size_t Count);
    void Finish();

private:
    void Take(const Char* S, std::size_t N);

    TRichDocument& FDoc;
    TRichCharFormat FFormat;
    TRichParaFormat FPara;
    Boolean FUnicode;
    Boolean FAfterCR = false;
    Boolean FFirst = true;
    Integer FOddByte = -1;
    String FBuffer;
};

} // namespace velmora
