// The plain text of an RTF document, for code that needs to search or show
// formatted text before (or without) a rich edit control: the characters of
// the document body in order, with paragraph and line breaks as CR LF and
// tabs as TAB. Groups, skipped destinations (font and colour tables, style
// sheets, pictures, objects, "\*" groups ...), "\'hh" bytes in the
// document's code page, "\uN" with its fallback characters and "\bin" data
// are honoured. A text that does not start with "{\rtf" is plain text
// already and comes back unchanged. Malformed documents (unbalanced braces,
// bad escapes, huge parameters) give the text that could be read; nothing
// raises and nesting depth costs heap, not stack.
#pragma once

#include "platform/classes/component.h"
#include "platform/rtl/types.h"

namespace velmora {

class TStream;

String RtfToPlainText(const String& Rtf);

// In place: reads the zero-terminated RTF text of Buffer (never more than
// Size characters of it) and writes its plain text back, zero-terminated,
// never writing more than Size characters, the terminator included; a
// longer text is cut. Answers the number of characters written before the
// terminator (0, with nothing written, when Size is 0 or less).
Integer RtfToPlainText(Char* Buffer, Integer Size);

// A reader a caller can keep between conversions: it loads an RTF document
// from a stream and answers its plain text.
class TRtfTextReader : public TComponent {
    VELMORA_CLASS(TRtfTextReader, TComponent)
public:
    explicit TRtfTextReader(TComponent* AOwner) : TComponent(AOwner) {}

    // Reads the stream from its position to its end. The bytes are taken as
    // UTF-8 when they are valid UTF-8, else as code page 1252.
    void LoadFromStream(TStream* Stream);
    // The plain text of what was loaded last.
    const String& GetText() const { return FText; }

private:
    String FText;
};

} // namespace velmora
