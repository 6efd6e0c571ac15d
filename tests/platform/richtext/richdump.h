// A short text form of a rich document for tests: one line per paragraph,
// "[para attributes]" then "(text|char attributes)" per run; attributes
// equal to the defaults are left out.
#pragma once

#include "platform/richtext/richdoc.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"

#include <cstdio>
#include <string>

namespace velmora::test {

inline std::string Utf8(const String& s) {
    const TBytes b = TEncoding::UTF8()->GetBytes(s);
    return std::string(b.begin(), b.end());
}

// A COLORREF keeps red in its low byte, so the parts are taken out singly and written red first:
// RGB(255, 0, 0) gives FF0000. Six digits and the ending zero fit in b.
inline std::string Hex6(COLORREF c) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return b;
}

// Face, size, charset and pitch are left out when equal to base. Effects show when their bit is
// set and colours when their automatic bit is clear, whatever base holds.
inline std::string DumpChar(const TRichCharFormat& f, const TRichCharFormat& base) {
    std::string s;
    auto add = [&s](const std::string& a) { s += (s.empty() ? "" : " ") + a; };
    if (f.Face != base.Face) add("face=" + Utf8(f.Face));
    if (f.Size != base.Size) add("size=" + std::to_string(f.Size));
    if (f.Effects & CFE_BOLD) add("b");
    if (f.Effects & CFE_ITALIC) add("i");
    if (f.Effects & CFE_UNDERLINE) add("u");
    if (f.Effects & CFE_STRIKEOUT) add("s");
    if (f.Effects & CFE_PROTECTED) add("prot");
    if (f.Effects & CFE_LINK) add(f.Link.empty() ? "link" : "link=" + Utf8(f.Link));
    if (!(f.Effects & CFE_AUTOCOLOR)) add("cf=" + Hex6(f.Color));
    if (!(f.Effects & CFE_AUTOBACKCOLOR)) add("bg=" + Hex6(f.BackColor));
    if (f.Charset != base.Charset) add("cs=" + std::to_string(f.Charset));
    if (f.Pitch != base.Pitch) add("pitch=" + std::to_string(f.Pitch));
    return s;
}

inline std::string DumpPara(const TRichParaFormat& p) {
    std::string s;
    auto add = [&s](const std::string& a) { s += (s.empty() ? "" : " ") + a; };
    if (p.Alignment != PFA_LEFT) add("al=" + std::to_string(p.Alignment));
    if (p.StartIndent) add("si=" + std::to_string(p.StartIndent));
    if (p.RightIndent) add("ri=" + std::to_string(p.RightIndent));
    if (p.Offset) add("of=" + std::to_string(p.Offset));
    if (p.SpaceBefore) add("sb=" + std::to_string(p.SpaceBefore));
    if (p.SpaceAfter) add("sa=" + std::to_string(p.SpaceAfter));
    if (p.LineSpacingRule) add("ls=" + std::to_string(p.LineSpacingRule) + "/" + std::to_string(p.LineSpacing));
    // Stops are written in hexadecimal, so one at 720 shows as tab=2D0.
    for (Integer i = 0; i < p.TabCount; ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "%X", unsigned(p.Tabs[i]));
        add(std::string("tab=") + b);
    }
    // The four values go together and are left out when Numbering is 0, even if the others are
    // set.
    if (p.Numbering)
        add("num=" + std::to_string(p.Numbering) + "/" + std::to_string(p.NumberingStart) + "/" +
            std::to_string(p.NumberingStyle) + "/" + std::to_string(p.NumberingTab));
    return s;
}

// Plain characters are gathered and converted a stretch at a time. Converting them singly would
// part the two halves of a surrogate pair, which are no text on their own.
inline std::string Escaped(const String& t) {
    std::string s;
    String plain;
    for (Char c : t) {
        const char* mark = c == u'\t' ? "\\t" : c == RichLineBreakChar ? "\\v" : c == RichObjectChar ? "\\o" : nullptr;
        if (!mark) {
            plain.push_back(c);
            continue;
        }
        s += Utf8(plain) + mark;
        plain.clear();
    }
    return s + Utf8(plain);
}

// Runs are asked for up to ParagraphEnd, which excludes the mark, so a mark's own character format
// does not show. A test whose text starts from another face, size, charset or pitch can pass that
// as base.
inline std::string Dump(const TRichDocument& d, const TRichCharFormat& base = TRichCharFormat()) {
    std::string out;
    for (Integer p = 0; p < d.ParagraphCount(); ++p) {
        if (p) out += "\n";
        out += "[" + DumpPara(d.ParaFormat(p)) + "]";
        for (const auto& r : d.Runs(d.ParagraphStart(p), d.ParagraphEnd(p))) {
            const std::string a = DumpChar(*r.Format, base);
            out += "(" + Escaped(d.GetTextRange(r.Start, r.End)) + (a.empty() ? "" : "|" + a) + ")";
        }
    }
    // Objects follow the paragraphs, a line apiece in order of position. A picture at 2 with
    // header \dibitmap0 and bytes 1, 2, 3 reads #2 pict\dibitmap0 data=010203.
    for (Integer pos = 0; pos < d.Length(); ++pos)
        if (const TRichObject* o = d.ObjectAt(pos)) {
            out += "\n#" + std::to_string(pos) + (o->Kind == TRichObject::okPicture ? " pict" + o->Header : " raw=" + o->Raw);
            char b[4];
            if (!o->Data.empty()) out += " data=";
            for (Byte x : o->Data) {
                std::snprintf(b, sizeof b, "%02x", x);
                out += b;
            }
        }
    return out;
}

} // namespace velmora::test
