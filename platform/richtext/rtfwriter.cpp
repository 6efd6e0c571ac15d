#include "platform/richtext/rtfwriter.h"

#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

namespace velmora {

namespace {

constinit TMBCSEncoding gWestern{1252};

// Characters to their byte in code page 1252 (0 for none; bytes below 0x80
// are never looked up).
const std::array<Byte, 65536>& Cp1252Bytes() {
    static const std::array<Byte, 65536> table = [] {
        std::array<Byte, 65536> t{};
        for (Integer b = 0x80; b < 0x100; ++b) {
            const Byte byte = Byte(b);
            const String s = gWestern.GetString(&byte, 1);
            if (s.size() == 1) t[s[0]] = byte;
        }
        return t;
    }();
    return table;
}

class TOut {
public:
    explicit TOut(const TRichSink& sink) : FSink(sink) { FBuf.reserve(kBlock + 256); }
    ~TOut() = default;

    void Put(char c) {
        FBuf.push_back(c);
        if (FBuf.size() >= kBlock) Flush();
    }
    void Put(std::string_view s) {
        FBuf.append(s);
        if (FBuf.size() >= kBlock) Flush();
    }
    void Num(Integer v) {
        char b[16];
        auto r = std::to_chars(b, b + sizeof b, v);
        FBuf.append(b, std::size_t(r.ptr - b));
    }
    // A control word; text after it needs a delimiter.
    void Word(std::string_view w) {
        Put('\\');
        Put(w);
        FDelim = true;
    }
    void Word(std::string_view w, Integer v) {
        Word(w);
        Num(v);
    }
    void Delim() {
        if (FDelim) Put(' ');
        FDelim = false;
    }
    void NoDelim() { FDelim = false; }
    Boolean Delimited() const { return FDelim; }
    void SetDelimited(Boolean V) { FDelim = V; }
    void Hex(Byte b) {
        static constexpr char digits[] = "0123456789abcdef";
        FBuf.push_back(digits[b >> 4]);
        FBuf.push_back(digits[b & 15]);
    }
    void Flush() {
        if (FBuf.empty()) return;
        FSink(reinterpret_cast<const Byte*>(FBuf.data()), FBuf.size());
        FBuf.clear();
    }

private:
    static constexpr std::size_t kBlock = 65536;
    const TRichSink& FSink;
    std::string FBuf;
    Boolean FDelim = false;
};

struct TFontKey {
    String Face;
    Byte Charset;
    Byte Pitch;
    auto operator<=>(const TFontKey&) const = default;
};

struct TWriter {
    const TRichDocument& Doc;
    TOut Out;
    std::map<TFontKey, Integer> Fonts;
    std::map<COLORREF, Integer> Colors;

    // A paragraph's format is written into Scratch first: formats that
    // differ only in what RTF cannot hold write the same, and are written
    // once (so that the RTF read back writes the same again).
    std::string ScratchText;
    TRichSink ScratchSink = [this](const Byte* p, std::size_t n) {
        ScratchText.append(reinterpret_cast<const char*>(p), n);
    };
    TOut Scratch{ScratchSink};
    TOut* Dst = &Out; // where ParaFormat writes

    TWriter(const TRichDocument& d, const TRichSink& sink) : Doc(d), Out(sink) {}

    // The pitch and family as the font table can write them (a family of
    // the six, a pitch of two bits): fonts that differ only in the rest are
    // one font there.
    static Byte WrittenPitch(Byte p) {
        const Integer family = p >> 4;
        return Byte((family < 6 ? family << 4 : 0) | (p & 3));
    }
    Integer FontOf(const TRichCharFormat& f) { return Fonts[{f.Face, f.Charset, WrittenPitch(f.Pitch)}]; }

    void Collect(Integer start, Integer end) {
        auto take = [this](const TRichCharFormat& f) {
            Fonts.emplace(TFontKey{f.Face, f.Charset, WrittenPitch(f.Pitch)}, 0);
            if (!(f.Effects & CFE_AUTOCOLOR)) Colors.emplace(f.Color, 0);
            if (!(f.Effects & CFE_AUTOBACKCOLOR)) Colors.emplace(f.BackColor, 0);
        };
        for (const auto& r : Doc.Runs(start, end)) take(*r.Format);
        // an empty range still writes the format typing would take
        if (start == end) take(Doc.InsertFormatAt(start));
        Integer n = 0;
        for (auto& f : Fonts) f.second = n++;
        n = 1;
        for (auto& c : Colors) c.second = n++;
    }

    void Header() {
        Out.Put("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
        for (const auto& [key, index] : Fonts) {
            Out.Put("{");
            Out.Word("f", index);
            static constexpr std::string_view families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript",
                                                            "fdecor"};
            Out.Word(families[key.Pitch >> 4]);
            if (key.Pitch & 3) Out.Word("fprq", key.Pitch & 3);
            Out.Word("fcharset", key.Charset);
            Out.Delim();
            // a ';' ends the name and blanks before it are delimiters:
            // those go escaped
            for (std::size_t i = 0; i < key.Face.size(); ++i) {
                if (key.Face[i] == u';' || (i == 0 && key.Face[i] == u' ')) {
                    Out.Put("\\'");
                    Out.Hex(Byte(key.Face[i]));
                    Out.NoDelim();
                } else {
                    Text(std::u16string_view(key.Face).substr(i, 1), key.Charset, true);
                }
            }
            Out.Put(";}");
            Out.NoDelim();
        }
        Out.Put("}");
        if (!Colors.empty()) {
            Out.Put("{\\colortbl ;");
            for (const auto& c : Colors) {
                Out.Word("red", GetRValue(c.first));
                Out.Word("green", GetGValue(c.first));
                Out.Word("blue", GetBValue(c.first));
                Out.Put(";");
                Out.NoDelim();
            }
            Out.Put("}");
        }
        Out.Put("\r\n");
        Out.Word("viewkind", 4);
        Out.Word("uc", 1);
    }

    // A character set that makes Text write every character past ASCII as
    // Unicode (any but 0, whose code page 1252 it otherwise uses).
    static constexpr Byte kUnicodeOnly = 1;

    // Characters of text, escaped; Plain leaves the special characters of
    // a document (tabs, line breaks, objects) as they are.
    void Text(std::u16string_view s, Byte charset, Boolean plain) {
        const auto& cp = Cp1252Bytes();
        for (const Char c : s) {
            if (c >= 0x20 && c < 0x80) {
                if (c == u'\\' || c == u'{' || c == u'}') {
                    Out.Put('\\');
                    Out.Put(char(c));
                    Out.NoDelim();
                    continue;
                }
                Out.Delim();
                Out.Put(char(c));
                continue;
            }
            if (!plain && c == u'\t') {
                Out.Word("tab");
                continue;
            }
            if (!plain && c == RichLineBreakChar) {
                Out.Word("line");
                continue;
            }
            // control characters go as Unicode: a font's code page may map
            // their bytes elsewhere
            if (charset == 0 && c >= 0x80 && cp[c]) {
                Out.Put("\\'");
                Out.Hex(cp[c]);
                Out.NoDelim();
                continue;
            }
            // the fallback as an escape: some readers lose the character
            // after a plain one
            Out.Word("u", Integer(SmallInt(c)));
            Out.Put("\\'3f");
            Out.NoDelim();
        }
    }

    // What Write puts out, as text (written into Scratch).
    template <class TWrite>
    std::string Rendered(TWrite write) {
        Dst = &Scratch;
        write();
        Scratch.Flush();
        Dst = &Out;
        Scratch.NoDelim();
        std::string s;
        s.swap(ScratchText);
        return s;
    }

    // F's format words, unless they are the ones in effect: formats that
    // differ only in what RTF cannot hold write the same, and once.
    void Format(const TRichCharFormat& f, std::optional<std::string>& written) {
        std::string w = Rendered([&] { CharFormat(f); });
        if (written && *written == w) return;
        Out.Put(w);
        Out.SetDelimited(true); // the words end with a control word
        written = std::move(w);
    }

    void CharFormat(const TRichCharFormat& f) {
        Dst->Word("plain");
        Dst->Word("f", FontOf(f));
        Dst->Word("fs", (f.Size + 5) / 10);
        if (f.Effects & CFE_BOLD) Dst->Word("b");
        if (f.Effects & CFE_ITALIC) Dst->Word("i");
        if (f.Effects & CFE_UNDERLINE) Dst->Word("ul");
        if (f.Effects & CFE_STRIKEOUT) Dst->Word("strike");
        if (f.Effects & CFE_PROTECTED) Dst->Word("protect");
        if (!(f.Effects & CFE_AUTOCOLOR)) Dst->Word("cf", Colors[f.Color]);
        if (!(f.Effects & CFE_AUTOBACKCOLOR)) Dst->Word("highlight", Colors[f.BackColor]);
    }

    void ParaFormat(const TRichParaFormat& p) {
        Dst->Word("pard");
        switch (p.Alignment) {
        case PFA_RIGHT: Dst->Word("qr"); break;
        case PFA_CENTER: Dst->Word("qc"); break;
        case PFA_JUSTIFY: Dst->Word("qj"); break;
        default: break;
        }
        if (p.Offset) Dst->Word("fi", -p.Offset);
        if (p.StartIndent + p.Offset) Dst->Word("li", p.StartIndent + p.Offset);
        if (p.RightIndent) Dst->Word("ri", p.RightIndent);
        if (p.SpaceBefore) Dst->Word("sb", p.SpaceBefore);
        if (p.SpaceAfter) Dst->Word("sa", p.SpaceAfter);
        switch (p.LineSpacingRule) {
        case 1: Dst->Word("sl", 360); Dst->Word("slmult", 1); break;
        case 2: Dst->Word("sl", 480); Dst->Word("slmult", 1); break;
        case 3: Dst->Word("sl", p.LineSpacing); Dst->Word("slmult", 0); break;
        case 4: Dst->Word("sl", -p.LineSpacing); Dst->Word("slmult", 0); break;
        case 5: Dst->Word("sl", p.LineSpacing * 12); Dst->Word("slmult", 1); break;
        default: break;
        }
        for (Integer t = 0; t < p.TabCount; ++t) {
            const LONG tab = p.Tabs[t];
            switch ((tab >> 24) & 0xF) {
            case 1: Dst->Word("tqc"); break;
            case 2: Dst->Word("tqr"); break;
            case 3: Dst->Word("tqdec"); break;
            default: break;
            }
            static constexpr std::string_view leaders[] = {"", "tldot", "tlhyph", "tlul", "tlth", "tleq"};
            const Integer leader = (tab >> 28) & 0xF;
            if (leader > 0 && leader < 6) Dst->Word(leaders[leader]);
            Dst->Word("tx", tab & 0xFFFFFF);
        }
        if (p.Numbering) {
            Dst->Put("{\\*");
            Dst->Word("pn");
            if (p.Numbering == PFN_BULLET) Dst->Word("pnlvlblt");
            else {
                Dst->Word("pnlvlbody");
                switch (p.Numbering) {
                case PFN_LCLETTER: Dst->Word("pnlcltr"); break;
                case PFN_UCLETTER: Dst->Word("pnucltr"); break;
                case PFN_LCROMAN: Dst->Word("pnlcrm"); break;
                case PFN_UCROMAN: Dst->Word("pnucrm"); break;
                // RTF has no word for a sequence of characters; readers that
                // do not know this one number the paragraphs
                case PFN_CHARSEQUENCE: Dst->Word("pnchrseq"); break;
                default: Dst->Word("pndec"); break;
                }
            }
            Dst->Word("pnstart", p.NumberingStart);
            Dst->Word("pnindent", p.NumberingTab);
            if (p.Numbering == PFN_BULLET) {
                Dst->Put("{\\pntxtb");
                Bullet();
                Dst->Put("}");
            } else {
                // the style as the marker shows it: bits beyond the four
                // styles leave the parenthesis after the number
                switch (p.NumberingStyle & 0x0F00) {
                case PFNS_PARENS: Dst->Put("{\\pntxtb (}{\\pntxta )}"); break;
                case PFNS_PERIOD: Dst->Put("{\\pntxta .}"); break;
                case PFNS_PLAIN: break;
                default: Dst->Put("{\\pntxta )}"); break;
                }
            }
            Dst->Put("}");
            Dst->NoDelim();
        }
    }

    // U+2022 with the byte code page 1252 has for it, for readers of either
    void Bullet() {
        Dst->Word("u", 0x2022);
        Dst->Put("\\'95");
        Dst->NoDelim();
    }

    // The marker of a numbered paragraph as text, for readers that do not
    // number paragraphs themselves (ours skips it).
    void Marker(Integer para, const TRichCharFormat* f) {
        Out.Put("{");
        Out.Word("pntext");
        if (f) {
            TRichCharFormat plain = *f;
            plain.Effects &= ~CFE_LINK;
            CharFormat(plain);
        }
        if (Doc.ParaFormat(para).Numbering == PFN_BULLET) Bullet();
        else Text(NumberingText(Doc, para), f ? f->Charset : kUnicodeOnly, false);
        Out.Word("tab");
        Out.Put("}");
        Out.NoDelim();
    }

    void Object(const TRichObject& o) {
        if (o.Kind == TRichObject::okPicture) {
            Out.Put("{\\pict");
            Out.Put(o.Header);
            Out.Put("\r\n");
            std::size_t col = 0;
            for (Byte b : o.Data) {
                Out.Hex(b);
                if (++col == 64) {
                    Out.Put("\r\n");
                    col = 0;
                }
            }
            Out.Put("}");
        } else if (!o.Raw.empty()) {
            Out.Put(o.Raw);
        } else {
            Out.Put("\\u-4?");
        }
        Out.NoDelim();
    }

    // Link text goes as a hyperlink field to its address, or to the text
    // itself when it keeps none. The instruction stands outside a group of
    // its own: some readers show a grouped one instead of the result. In
    // the address a '"' or '\\' is escaped for the field (a backslash
    // before it), and that backslash once more for RTF.
    void Link(const TRichCharFormat& f, Integer start, Integer end) {
        TRichCharFormat plain = f;
        plain.Effects &= ~CFE_LINK;
        plain.Link.clear();
        const std::u16string_view address =
            f.Link.empty() ? std::u16string_view(Doc.GetText()).substr(std::size_t(start), std::size_t(end - start))
                           : std::u16string_view(f.Link);
        Out.Put("{\\field{\\*\\fldinst HYPERLINK \"");
        Out.NoDelim();
        // the instruction is read in the code page of the font in effect,
        // whichever that is: its other characters go as Unicode
        for (std::size_t i = 0; i < address.size(); ++i) {
            if (address[i] == u'"' || address[i] == u'\\') {
                Out.NoDelim();
                Out.Put("\\\\");
            }
            Text(address.substr(i, 1), kUnicodeOnly, true);
        }
        Out.Put("\"}{\\fldrslt{");
        CharFormat(plain);
        RunText(start, end, f.Charset);
        Out.Put("}}}");
        Out.NoDelim();
    }

    // The characters of one run inside one paragraph.
    void RunText(Integer start, Integer end, Byte charset) {
        const String& t = Doc.GetText();
        Integer from = start;
        for (Integer i = start; i < end; ++i) {
            if (t[std::size_t(i)] != RichObjectChar) continue;
            Text(std::u16string_view(t).substr(std::size_t(from), std::size_t(i - from)), charset, false);
            if (const TRichObject* o = Doc.ObjectAt(i)) Object(*o);
            from = i + 1;
        }
        Text(std::u16string_view(t).substr(std::size_t(from), std::size_t(end - from)), charset, false);
    }

    void Body(Integer start, Integer end) {
        const Integer p0 = Doc.ParagraphOf(start);
        const Integer p1 = Doc.ParagraphOf(end);
        std::optional<std::string> last;
        // the character format words in effect in the output
        std::optional<std::string> written;
        for (Integer p = p0; p <= p1; ++p) {
            const TRichParaFormat& pf = Doc.ParaFormat(p);
            Dst = &Scratch;
            ParaFormat(pf);
            Scratch.Flush();
            Dst = &Out;
            if (!last || ScratchText != *last) {
                Out.Put(ScratchText);
                Out.SetDelimited(Scratch.Delimited());
                last = ScratchText;
            }
            ScratchText.clear();
            Scratch.NoDelim();
            const Integer ps = std::max(start, Doc.ParagraphStart(p));
            const Integer pe = std::min(end, Doc.ParagraphEnd(p));
            if (pf.Numbering && ps == Doc.ParagraphStart(p)) Marker(p, ps < end ? &Doc.CharFormatAt(ps) : nullptr);
            const auto runs = Doc.Runs(ps, pe);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const TRichCharFormat& f = *runs[i].Format;
                if (f.Effects & CFE_LINK) {
                    // runs of one link that write alike are one field
                    const Integer linkStart = runs[i].Start;
                    Integer linkEnd = runs[i].End;
                    const std::string words = Rendered([&] { CharFormat(f); });
                    while (i + 1 < runs.size() && (runs[i + 1].Format->Effects & CFE_LINK) &&
                           runs[i + 1].Format->Link == f.Link &&
                           Rendered([&] { CharFormat(*runs[i + 1].Format); }) == words)
                        linkEnd = runs[++i].End;
                    Link(f, linkStart, linkEnd);
                    continue;
                }
                Format(f, written);
                RunText(runs[i].Start, runs[i].End, f.Charset);
            }
            if (p < p1) {
                // the paragraph mark has a format of its own
                const TRichCharFormat& mark = Doc.CharFormatAt(Doc.ParagraphEnd(p));
                if (mark.Effects & CFE_LINK) {
                    // a paragraph mark never goes inside a link: readers
                    // that keep a field's result to one paragraph would
                    // join the two
                    TRichCharFormat plain = mark;
                    plain.Effects &= ~CFE_LINK;
                    plain.Link.clear();
                    Format(plain, written);
                } else {
                    Format(mark, written);
                }
                Out.Word("par");
                Out.Put("\r\n");
                Out.NoDelim();
            }
        }
        if (!written) CharFormat(Doc.InsertFormatAt(start));
    }
};

} // namespace

void WriteRtf(const TRichDocument& doc, Integer start, Integer end, const TRichSink& sink) {
    start = std::clamp(start, 0, doc.Length());
    end = std::clamp(end, start, doc.Length());
    TWriter w(doc, sink);
    w.Collect(start, end);
    w.Header();
    w.Body(start, end);
    w.Out.Put("}\r\n");
    w.Out.Flush();
}

std::string WriteRtf(const TRichDocument& doc, Integer start, Integer end) {
    std::string s;
    WriteRtf(doc, start, end, [&s](const Byte* p, std::size_t n) { s.append(reinterpret_cast<const char*>(p), n); });
    return s;
}

void WritePlainText(const TRichDocument& doc, Integer start, Integer end, Boolean unicode, const TRichSink& sink) {
    start = std::clamp(start, 0, doc.Length());
    end = std::clamp(end, start, doc.Length());
    const String& t = doc.GetText();
    constexpr Integer kBlock = 32768;
    String chunk;
    for (Integer i = start; i < end;) {
        chunk.clear();
        const Integer stop = std::min(end, i + kBlock);
        for (; i < stop; ++i) {
            const Char c = t[std::size_t(i)];
            if (c == u'\r' || c == RichLineBreakChar) chunk += u"\r\n";
            else if (c != RichObjectChar) chunk.push_back(c);
        }
        if (unicode) {
            sink(reinterpret_cast<const Byte*>(chunk.data()), chunk.size() * sizeof(Char));
        } else {
            const TBytes b = TEncoding::ANSI()->GetBytes(chunk);
            sink(b.data(), b.size());
        }
    }
}

// ---- plain text in

TPlainTextReader::TPlainTextReader(TRichDocument& target, const TRichCharFormat& format, const TRichParaFormat& para,
                                   Boolean unicode)
    : FDoc(target), FFormat(format), FPara(para), FUnicode(unicode) {}

void TPlainTextReader::Take(const Char* s, std::size_t n) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Char c = s[i];
        if (c != u'\r' && c != u'\n') {
            if (FAfterCR) FAfterCR = false;
            continue;
        }
        FDoc.AppendText(s + from, i - from, FFormat);
        from = i + 1;
        if (c == u'\n' && FAfterCR) {
            FAfterCR = false; // the LF of a CR LF
            continue;
        }
        FDoc.AppendParagraph(FPara, FFormat);
        FAfterCR = c == u'\r';
    }
    FDoc.AppendText(s + from, n - from, FFormat);
}

void TPlainTextReader::Feed(const Byte* data, std::size_t count) {
    if (!FUnicode) {
        const String s = TEncoding::ANSI()->GetString(data, count);
        Take(s.data(), s.size());
        return;
    }
    FBuffer.clear();
    std::size_t i = 0;
    if (FOddByte >= 0 && count > 0) {
        FBuffer.push_back(Char(FOddByte | (data[0] << 8)));
        FOddByte = -1;
        i = 1;
    }
    for (; i + 1 < count; i += 2) FBuffer.push_back(Char(data[i] | (data[i + 1] << 8)));
    if (i < count) FOddByte = data[i];
    std::size_t skip = 0;
    if (FFirst && !FBuffer.empty()) {
        if (FBuffer[0] == 0xFEFF) skip = 1;
        FFirst = false;
    }
    Take(FBuffer.data() + skip, FBuffer.size() - skip);
}

void TPlainTextReader::Finish() {
    FDoc.SetLastParaFormat(FPara);
    FOddByte = -1; // half a character cannot be read
}

} // namespace velmora
