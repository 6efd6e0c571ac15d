/*
 * Turns RTF that arrives in chunks of any size into text, paragraphs, pictures and opaque objects
 * appended to a TRichDocument. A tokenizer splits the bytes into braces, control words, escapes
 * and plain text; a token cut by the end of a chunk is held and joined to the next one. A stack of
 * states carries formatting and the destination that decides where text goes, while the tables,
 * buffers and half-read pictures live beside it and outlast the groups. Text is buffered, so it
 * has to be flushed before the format or destination it belongs to changes. Finish must follow the
 * last Feed: it settles what is still open and gives the last paragraph its format.
 */
#include "platform/richtext/rtfreader.h"

#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

namespace velmora {

// ---- code pages

Integer CharsetCodePage(Integer charset) {
    // Zero doubles as "no answer": CurrentCodePage tests the result as a condition and goes on to
    // the document's code page. A font with \fcharset204 gives 1251, so its byte 0xC0 decodes as a
    // Cyrillic letter instead of a Latin one.
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // ANSI, DEFAULT, SYMBOL: the document's
    }
}

namespace {

// constinit makes this ready before any dynamic initialization runs, so a static object elsewhere
// may decode text during startup.
constinit TMBCSEncoding gCp1252{1252};

// ICU converters by code page, opened once; a code page ICU does not know
// maps to null and decodes as 1252.
struct TConverters {
    // Guards the map, not the converters in it; DecodeCodePage has a lock of its own for their
    // use.
    std::mutex Lock;
    // A null value is an answer too: it records that the names were tried and failed, so the
    // search is not repeated.
    std::map<Integer, UConverter*> Open;
    ~TConverters() {
        for (auto& c : Open)
            if (c.second) ucnv_close(c.second);
    }
};

// The pointer stays owned by the map and is good until the statics are destroyed, since entries
// are added but not removed before that. Callers must not close it.
UConverter* Converter(Integer cp) {
    static TConverters converters;
    std::lock_guard<std::mutex> guard(converters.Lock);
    std::map<Integer, UConverter*>& open = converters.Open;
    auto it = open.find(cp);
    if (it != open.end()) return it->second;
    UConverter* c = nullptr;
    // The names are tried in this order: 932 asks for "windows-932", then "cp932", then "ibm-932".
    // For 10000 the first try is "macintosh".
    const std::string names[] = {cp == 10000 ? std::string("macintosh") : "windows-" + std::to_string(cp),
                                 "cp" + std::to_string(cp), "ibm-" + std::to_string(cp)};
    for (const std::string& n : names) {
        // A fresh code for each try: ICU functions return at once when they are handed one that
        // already holds a failure, so a shared variable would make the later names fail unseen.
        UErrorCode e = U_ZERO_ERROR;
        c = ucnv_open(n.c_str(), &e);
        if (U_SUCCESS(e) && c) break;
        c = nullptr;
    }
    // Stored even when null, so an unknown code page costs its three attempts once.
    open[cp] = c;
    return c;
}

} // namespace

// Decodes a whole run of bytes, so the caller must not split a multi-byte character between two
// calls; FlushBytes hands over the complete run it gathered. An unknown code page or a failed
// conversion ends in the 1252 decoder, so bytes still give text.
String DecodeCodePage(Integer cp, const Byte* data, std::size_t count) {
    if (count == 0) return String();
    if (cp == 65001) return TEncoding::UTF8()->GetString(data, count);
    // These four values need no ICU converter and go straight to the 1252 decoder at the end.
    if (cp != 1252 && cp != 0 && cp != 28591 && cp != 20127) {
        if (UConverter* c = Converter(cp)) {
            // Room for two UTF-16 units per byte and a little more. Should a converter need still
            // more, ICU reports an overflow as a failure and the bytes are decoded as 1252
            // instead.
            String out(count * 2 + 2, u'\0');
            UErrorCode e = U_ZERO_ERROR;
            // converters keep state; this call is whole, so reset first
            static std::mutex lock;
            // The converter is shared between callers and the lock taken in Converter is released
            // by now. Without this one, two threads decoding the same code page would disturb each
            // other's state.
            std::lock_guard<std::mutex> guard(lock);
            ucnv_reset(c);
            const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                            reinterpret_cast<const char*>(data), int32_t(count), &e);
            if (U_SUCCESS(e)) {
                // The buffer was sized for the worst case; n is the count of units really written.
                out.resize(std::size_t(n));
                return out;
            }
        }
    }
    return gCp1252.GetString(data, count);
}

// ---- the reader

namespace {

// Where the text of a group goes. A new group starts with its parent's destination, so nested
// groups inside a table keep feeding it; EndDestination compares a closing group with its parent
// to see whether the destination itself ends.
enum TDest : Byte {
    dRtf,        // document text
    dSkip,       // ignored (the group is skipped by the fast scanner)
    dFontTable,
    dColorTable,
    dPict,
    dPn,
    dPnBefore,
    dPnAfter,
    dFieldInst,
    dListTable,    // Word's list table
    dListOverride, // and its override table
    dLevelText,    // a list level's number text
    dListText,     // the marker text a list paragraph starts with
    dUpr,          // the ANSI half of \upr, whose Unicode half \ud follows
};

// A level of a Word list: its number kind (\levelnfc), start and text
// (\leveltext: its length, then characters and placeholders 0..8 for the
// numbers of the levels).
struct TListLevel {
    Integer Nfc = 0;
    // Stands when the level has no \levelstartat.
    Integer Start = 1;
    String Text;
};

// A list from the list table. Id is what an override refers to, and Levels follow the order of the
// \listlevel groups, so \ilvl can be used as an index.
struct TListDef {
    Integer Id = 0;
    std::vector<TListLevel> Levels;
};

// A font table entry, kept under its \f number. Its code page matters as much as its face, for it
// decides how the 8-bit characters set in the font are decoded.
struct TFont {
    String Face;
    Byte Charset = 0;
    // Two values in one byte: the low two bits come from \fprq, the high four from the family
    // word.
    Byte Pitch = 0;
    Integer CodePage = 0; // from \cpg
};

// An entry stays automatic until a colour component is read. In "{\colortbl;\red255;}" the first
// entry is therefore automatic and the second an explicit colour.
struct TColorEntry {
    Boolean Auto = true;
    COLORREF Color = 0;
};

// What a group inherits and gives back. An opening brace copies the top state and the closing
// brace drops the copy, which is how a \b inside a group ends with it.
struct TState {
    TDest Dest = dRtf;
    TRichCharFormat Chp;
    // Negative while no font was named; ApplyDefFont looks for that to find the states that follow
    // the default font.
    Integer Font = -1;
    TRichParaFormat Pap;
    // The \sl value as read. It is interpreted in CurrentPap, because \slmult, which changes its
    // meaning, may come after it.
    Integer SlRaw = 0;
    Boolean SlMult = false;
    Integer UC = 1;
    LONG TabKind = 0; // alignment and leader of the next \tx
    Boolean Link = false; // inside a hyperlink field's result
    String LinkAddress;
    Integer Ls = 0;   // the paragraph's Word list (its override's number)
    Integer Ilvl = 0; // and level
};

// The destinations whose text is not the document's; skipped whole.
constexpr std::string_view kSkipped[] = {
    "annotation", "atnauthor", "atnid", "author", "buptim", "colorschememapping", "comment", "company",
    "creatim", "datastore", "docvar", "doccomm", "filetbl", "footer", "footerf", "footerl", "footerr",
    "footnote", "ftncn", "ftnsep", "ftnsepc", "aftncn", "aftnsep", "aftnsepc", "generator", "header",
    "headerf", "headerl", "headerr", "info", "keywords", "latentstyles", "mmathPr", "nonshppict", "objdata", "operator", "pgdsctbl", "pntext", "printim", "private",
    "revtbl", "revtim", "rsidtbl", "stylesheet", "subject", "tc", "template", "themedata", "title", "txe",
    "userprops", "xe", "xmlnstbl", "bkmkstart", "bkmkend", "fldtype", "datafield", "result"};

// Asked for words that open a group or follow \*. The same word elsewhere in a group does not
// start a skip.
Boolean IsSkipped(std::string_view w) {
    return std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped);
}

Boolean IsLetter(Byte c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
Boolean IsDigit(Byte c) { return c >= '0' && c <= '9'; }
// Answers -1 for a byte that is no hexadecimal digit; callers rely on that to pass over separators
// and to spot broken escapes.
Integer HexValue(Byte c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bounds the memory that deeply nested input can claim, since every level copies a whole TState.
// Groups past it are counted in Overflow instead of pushed.
constexpr std::size_t kMaxDepth = 1000;

} // namespace

// The whole reader. Everything a chunk boundary can interrupt is a member here and not a local, so
// reading resumes in the middle of a picture, a skipped group or binary data.
struct TRtfReader::TImpl {
    // Borrowed, not owned: the document must outlive the reader.
    TRichDocument& Doc;
    // What \plain returns to. Its face, charset and pitch are replaced once the default font is
    // known.
    TRichCharFormat Base;
    // The bottom entry belongs to the document's own group and is not popped, so Top is valid at
    // any time, even before the first brace and after the last.
    std::vector<TState> Stack;
    // Once set it stays set. Reading goes on regardless, so damaged input still yields what could
    // be understood.
    Boolean Error = false;
    Boolean Started = false;  // the outer group was opened
    Boolean Done = false;     // the outer group closed
    Integer Overflow = 0;     // groups opened past the depth limit
    Integer CodePage = 1252;
    Integer DefFont = -1;
    std::map<Integer, TFont> Fonts;
    // Indexed by \cf, \cb and \highlight. Each ';' of the table adds an entry, so the text before
    // the first ';' is entry 0.
    std::vector<TColorEntry> Colors;
    TColorEntry NextColor{true, 0};
    Boolean ColorTouched = false;
    TFont NextFont;
    // Negative while the entry has no \f yet; such an entry is not stored.
    Integer NextFontNumber = -1;
    String FontName;

    std::string Pending; // an unfinished token held between chunks
    // text waiting to be appended in the current format
    String Text;
    // A double-byte character comes as two escapes, such as \'82\'a0 in code page 932, and makes
    // sense only decoded together. So bytes gather here until something else arrives.
    std::string Bytes;       // \'hh and 8-bit bytes waiting to be decoded
    // The code page in force when the bytes came, kept because the font may be another by the time
    // they are decoded.
    Integer BytesCodePage = 0;
    Integer SkipChars = 0;   // fallback characters of a \u still to skip
    // Set by \* and used up by the next control word, which then counts as a destination though it
    // is no longer first in its group.
    Boolean StarPending = false;
    Boolean HeaderSeen = false;
    // True from an opening brace until the first thing read in the group. Destination words are
    // recognized in that place, or after \*.
    Boolean FirstInGroup = false;

    // a group passed over byte by byte (skipped or kept opaque)
    Boolean Scanning = false;
    Boolean ScanKeep = false;
    // Braces open within the scanned group, its own included; the scan ends when this falls to
    // zero.
    Integer ScanDepth = 0;
    std::string Raw;
    // The control word being handled as it stands in the input (backslash,
    // letters, parameter digits, delimiting space).
    std::string_view WordText;

    // \binN data still to come
    Int64 BinLeft = 0;

    // pictures
    std::string PictHeader;
    // The picture's bytes, whether they came as hexadecimal digits, as \'hh or through \bin.
    std::vector<Byte> PictData;
    // The first digit of a hexadecimal pair waiting for its second, or -1. It is a member because
    // line breaks and chunk ends may fall between the two.
    Integer PictNibble = -1;

    // numbering of the paragraph (\pn)
    TRichParaFormat PnFmt;
    std::string PnBefore, PnAfter;
    Boolean PnBullet = false;
    // Tells an explicit \pnstart0 from no \pnstart at all, which have different results in
    // ApplyNumbering.
    Boolean PnStartSeen = false;

    // hyperlink fields
    String FieldInst;
    Integer LinkStart = -1; // where the text of the open link began

    // Word lists, and the marker text of a list paragraph, kept until the
    // paragraph's text shows whether its list numbers it
    std::vector<TListDef> Lists;
    std::map<Integer, Integer> Overrides; // \ls to \listid
    // The \listid of the override being read, held until its \ls says under which number to file
    // it.
    Integer OverrideListId = 0;
    String LevelText;
    String Marker;
    TRichCharFormat MarkerChp;
    // A marker was read and is neither dropped nor appended yet. BreakParagraph counts it as
    // content of the paragraph.
    Boolean MarkerPending = false;

    // Pushes the state of the outer group ahead of time; Open then does not push for the first
    // brace.
    TImpl(TRichDocument& d, const TRichCharFormat& base) : Doc(d), Base(base) {
        TState s;
        s.Chp = base;
        Stack.push_back(s);
    }

    // The reference is good until a group opens or closes, as both may move or drop the entry.
    TState& Top() { return Stack.back(); }

    // The order of trust is the font's \cpg, then its charset, then the document's code page. A
    // font number missing from the table goes straight to the last.
    Integer CurrentCodePage() {
        const TState& s = Top();
        // a font's name is in the font's own code page
        if (s.Dest == dFontTable) {
            if (NextFont.CodePage) return NextFont.CodePage;
            if (Integer cp = CharsetCodePage(NextFont.Charset)) return cp;
            return CodePage;
        }
        auto it = Fonts.find(s.Font);
        if (it != Fonts.end()) {
            if (it->second.CodePage) return it->second.CodePage;
            if (Integer cp = CharsetCodePage(it->second.Charset)) return cp;
        }
        return CodePage;
    }

    // Must run before any other character is taken, or the decoded bytes would land behind text
    // that followed them. It also has to run before the destination changes, since TakeText looks
    // at the current one.
    void FlushBytes() {
        if (Bytes.empty()) return;
        String s = DecodeCodePage(BytesCodePage, reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size());
        Bytes.clear();
        TakeText(s.data(), s.size());
    }

    // Characters for the current destination.
    void TakeText(const Char* s, std::size_t n) {
        switch (Top().Dest) {
        case dRtf:
            Text.append(s, n);
            break;
        case dLevelText:
            LevelText.append(s, n);
            break;
        case dListText:
            Marker.append(s, n);
            // One format serves the whole marker, so the one of its last piece of text wins.
            MarkerChp = Top().Chp;
            break;
        // a face name and a field's instruction keep every character (half
        // a surrogate pair too, as the model may hold one)
        case dFontTable:
            FontName.append(s, n);
            break;
        case dFieldInst:
            FieldInst.append(s, n);
            break;
        case dPnBefore:
        case dPnAfter: {
            // these hold a few characters of punctuation; kept as UTF-8
            std::string& to = Top().Dest == dPnBefore ? PnBefore : PnAfter;
            for (std::size_t i = 0; i < n; ++i) {
                const Char c = s[i];
                if (c < 0x80) to.push_back(char(c));
                else {
                    // Encodes one UTF-16 unit at a time, which is enough here because the strings
                    // are only compared with "(", ")" and ".".
                    TBytes b = TEncoding::UTF8()->GetBytes(String(1, c));
                    to.append(b.begin(), b.end());
                }
            }
            break;
        }
        default:
            break;
        }
    }

    // The format text takes: a link field's result is link text whatever
    // \plain says inside it.
    const TRichCharFormat& Chp() {
        // Outside a link this is the state's own format. Inside one the answer refers to the
        // member LinkChp, which the next call overwrites, so use it at once or copy it.
        if (!Top().Link) return Top().Chp;
        LinkChp = Top().Chp;
        LinkChp.Effects |= CFE_LINK;
        LinkChp.Link = Top().LinkAddress;
        return LinkChp;
    }
    TRichCharFormat LinkChp;

    // The one way from the text buffer into the document. It uses the format of the top state, so
    // whoever changes that format or the stack calls this first; a call too late would give old
    // text the new format.
    void FlushText() {
        FlushBytes();
        if (Text.empty()) return;
        // The marker stands before the paragraph's text, so it has to be settled before that text
        // is appended.
        ResolveMarker();
        // a paragraph mark is never link text, even inside a link
        std::size_t from = 0;
        // Inside a link, "ab", a carriage return and "cd" become link text "ab", a plain paragraph
        // mark and link text "cd". Outside a link the loop does not run and the buffer goes in
        // whole.
        for (std::size_t cr; Top().Link && (cr = Text.find(u'\r', from)) != String::npos; from = cr + 1) {
            Doc.AppendText(Text.data() + from, cr - from, Chp());
            Doc.AppendParagraph(Doc.ParaFormat(Doc.ParagraphCount() - 1), Top().Chp);
        }
        Doc.AppendText(Text.data() + from, Text.size() - from, Chp());
        Text.clear();
    }

    // The marker text of a list paragraph stays out of the text when the
    // paragraph's list numbers it; else it is the paragraph's first text.
    void ResolveMarker() {
        if (!MarkerPending) return;
        MarkerPending = false;
        String marker;
        // The swap also empties Marker for the next paragraph, whichever way this one is decided.
        marker.swap(Marker);
        TRichParaFormat numbered;
        // The answer matters here, not the numbering itself, which CurrentPap works out again when
        // the paragraph ends.
        if (ListNumbering(Top(), numbered)) return;
        MarkerChp.Effects &= ~CFE_LINK;
        MarkerChp.Link.clear();
        // A carriage return would otherwise split the paragraph whose first text this is.
        for (Char& c : marker)
            if (c == u'\r') c = u' ';
        Doc.AppendText(marker.data(), marker.size(), MarkerChp);
    }

    // The numbering a paragraph's Word list gives it, as far as the model
    // holds numbering: false for none, an unknown list, or a number kind or
    // text the model has no form for.
    Boolean ListNumbering(const TState& s, TRichParaFormat& p) const {
        // Zero means the paragraph is in no list. From here the way is \ls to the override, the
        // override to a list's id, and \ilvl to the level; a gap anywhere answers false.
        if (s.Ls <= 0) return false;
        const auto o = Overrides.find(s.Ls);
        if (o == Overrides.end()) return false;
        const auto list = std::find_if(Lists.begin(), Lists.end(), [&](const TListDef& l) { return l.Id == o->second; });
        if (list == Lists.end() || std::size_t(s.Ilvl) >= list->Levels.size()) return false;
        const TListLevel& level = list->Levels[std::size_t(s.Ilvl)];
        Word kind;
        switch (level.Nfc) {
        case 0: kind = PFN_ARABIC; break;
        case 1: kind = PFN_UCROMAN; break;
        case 2: kind = PFN_LCROMAN; break;
        case 3: kind = PFN_UCLETTER; break;
        case 4: kind = PFN_LCLETTER; break;
        case 23: kind = PFN_BULLET; break;
        default: return false;
        }
        Word style = PFNS_PERIOD;
        if (kind != PFN_BULLET && !level.Text.empty()) {
            // the text around the numbers: "(" and ")", ")", "." or nothing
            const String t = level.Text.substr(1, level.Text[0]);
            std::size_t first = String::npos, last = String::npos;
            // Finds the first and last placeholder. What lies between them is not looked at, so a
            // text of the form "1.2." is judged by its final "." alone.
            for (std::size_t i = 0; i < t.size(); ++i)
                if (t[i] < 9) {
                    if (first == String::npos) first = i;
                    last = i;
                }
            // A text without any number cannot be expressed as numbering, so the marker is kept as
            // ordinary text.
            if (first == String::npos) return false;
            const String before = t.substr(0, first), after = t.substr(last + 1);
            if (before.empty() && after == u".") style = PFNS_PERIOD;
            else if (before.empty() && after == u")") style = PFNS_PAREN;
            else if (before == u"(" && after == u")") style = PFNS_PARENS;
            else if (before.empty() && after.empty()) style = PFNS_PLAIN;
            else return false;
        }
        // Nothing in p is written before this point. CurrentPap depends on that: it ignores the
        // answer, and a false must leave the paragraph's own numbering as it was.
        p.Numbering = kind;
        p.NumberingStart = kind == PFN_BULLET ? 0 : Word(std::clamp(level.Start, 0, 0xFFFF));
        p.NumberingStyle = kind == PFN_BULLET ? 0 : style;
        p.NumberingTab = 0;
        return true;
    }

    // Files the entry gathered so far and starts afresh. It is reached from a ';', from the next
    // \f, or from a closing brace when the ';' is missing. A later entry with the same number
    // replaces the earlier.
    void EndFontEntry() {
        if (NextFontNumber >= 0) {
            TFont f = NextFont;
            f.Face = FontName;
            // a face name holds 31 characters at most, without blanks at its
            // end (blanks before it are delimiters unless escaped)
            if (f.Face.size() >= std::size_t(LF_FACESIZE)) f.Face.resize(LF_FACESIZE - 1);
            while (!f.Face.empty() && f.Face.back() == u' ') f.Face.pop_back();
            Fonts[NextFontNumber] = f;
            // \deff usually comes before the font table, so the default font can be applied only
            // when its entry is complete.
            if (NextFontNumber == DefFont) ApplyDefFont();
        }
        FontName.clear();
        NextFont = TFont();
        NextFontNumber = -1;
    }

    // The default font is the base of \plain and the font of text that
    // names none.
    void ApplyDefFont() {
        // Called both for \deff and for the matching font entry, as either may come first.
        // Whichever is early finds nothing to do here.
        auto it = Fonts.find(DefFont);
        if (it == Fonts.end()) return;
        Base.Face = it->second.Face;
        Base.Charset = it->second.Charset;
        Base.Pitch = it->second.Pitch;
        // Groups already open hold copies of the old face, so they are corrected one by one;
        // groups opened later copy the corrected state.
        for (TState& s : Stack)
            if (s.Font < 0) {
                // Text read so far was set in the old face and has to go out with it.
                FlushText();
                s.Chp.Face = Base.Face;
                s.Chp.Charset = Base.Charset;
                s.Chp.Pitch = Base.Pitch;
            }
    }

    // The number is kept even when the table has no such font. The format then stays as it is and
    // the text decodes in the document's code page.
    void SelectFont(TState& s, Integer n) {
        s.Font = n;
        auto it = Fonts.find(n);
        if (it == Fonts.end()) return;
        s.Chp.Face = it->second.Face;
        s.Chp.Charset = it->second.Charset;
        s.Chp.Pitch = it->second.Pitch;
    }

    // Leaves c alone when it answers false; SetColor then sets the automatic colour itself.
    Boolean ColorAt(Integer n, COLORREF& c) {
        if (n <= 0 || std::size_t(n) >= Colors.size() || Colors[std::size_t(n)].Auto) return false;
        c = Colors[std::size_t(n)].Color;
        return true;
    }

    // ---- groups

    void Open() {
        // Text read so far belongs to the outer group. After the push a control word would alter
        // the copy, so it is flushed while the two are still the same.
        FlushText();
        SkipChars = 0;
        if (Done) return;
        if (!Started) {
            // The outer group uses the state pushed by the constructor, so a stack of one entry
            // means just this group is open.
            Started = true;
            FirstInGroup = true;
            return;
        }
        if (Stack.size() >= kMaxDepth) {
            // The braces are counted so that closing ones still match. What such a group contains
            // is read in the state of the deepest group kept.
            ++Overflow;
            Error = true;
            return;
        }
        Stack.push_back(Stack.back());
        FirstInGroup = true;
        StarPending = false;
    }

    // Flushes before the pop, because the buffered text needs the format of the group that ends.
    void Close() {
        FlushText();
        SkipChars = 0;
        StarPending = false;
        FirstInGroup = false;
        // The innermost groups are the ones not pushed, so closing braces use up the count before
        // they touch the stack.
        if (Overflow > 0) {
            --Overflow;
            return;
        }
        if (Done) return;
        if (Stack.size() == 1) {
            // From here on Process ignores its input, so bytes after the document's closing brace
            // have no effect.
            Done = true;
            return;
        }
        // A copy, since the entry is gone after the pop while EndDestination needs both it and the
        // parent, by then on top.
        const TState closing = Stack.back();
        Stack.pop_back();
        EndDestination(closing);
    }

    // Acts on what a finished group collected. As groups inherit their destination, each case
    // first checks that the parent has another one; a group nested within a picture must not end
    // the picture.
    void EndDestination(const TState& closing) {
        TState& parent = Top();
        switch (closing.Dest) {
        case dFontTable:
            if (parent.Dest != dFontTable) {
                // The table ends: an entry whose ';' is missing is stored all the same.
                if (!FontName.empty() || NextFontNumber >= 0) EndFontEntry();
            } else if (NextFontNumber >= 0 && !FontName.empty()) {
                // An entry in a group of its own that closed without ';'. After a ';' the number
                // is back at -1, so it is not stored twice.
                EndFontEntry();
            }
            break;
        case dPict:
            if (parent.Dest == dPict) break;
            // A picture inside another destination is read but not placed in the document.
            if (parent.Dest == dRtf) {
                ResolveMarker();
                TRichObject o;
                o.Kind = TRichObject::okPicture;
                o.Header = std::move(PictHeader);
                o.Data = std::move(PictData);
                Doc.AppendObject(std::move(o), Chp());
            }
            // A moved-from string or vector has no promised content, so both are cleared outright
            // before the next picture.
            PictHeader.clear();
            PictData.clear();
            PictNibble = -1;
            break;
        case dPn:
            if (parent.Dest == dPn) break;
            // The numbering goes to the parent's paragraph format, because the format of the \pn
            // group has just been dropped.
            ApplyNumbering(parent.Pap);
            break;
        case dLevelText:
            if (parent.Dest == dLevelText) break;
            if (!Lists.empty() && !Lists.back().Levels.empty()) Lists.back().Levels.back().Text = LevelText;
            LevelText.clear();
            break;
        case dListText:
            if (parent.Dest == dListText) break;
            // Held and not appended, for the \ls that decides whether the list numbers the
            // paragraph may come after the marker.
            MarkerPending = parent.Dest == dRtf && !Marker.empty();
            if (!MarkerPending) Marker.clear();
            break;
        default:
            break;
        }
        // a link whose address is its own text keeps none, so that a link
        // reads the same however its address was written
        if (closing.Link && !parent.Link && LinkStart >= 0) {
            // Close flushed the link's text before calling here, so the range from LinkStart to
            // the end of the document is the complete text of the link.
            if (!closing.LinkAddress.empty() && Doc.GetTextRange(LinkStart, Doc.Length()) == closing.LinkAddress)
                Doc.ClearLinkAddressFrom(LinkStart);
            LinkStart = -1;
        }
    }

    void ApplyNumbering(TRichParaFormat& p) {
        p.Numbering = PnBullet ? PFN_BULLET : PnFmt.Numbering;
        // A \pn group that names no kind of number counts as Arabic.
        if (p.Numbering == 0) p.Numbering = PFN_ARABIC;
        // \pnstart wins when it was given, even as 0; otherwise numbers begin at 1 and a bullet
        // has 0.
        p.NumberingStart = PnStartSeen ? PnFmt.NumberingStart : PnBullet ? 0 : 1;
        p.NumberingTab = PnFmt.NumberingTab;
        if (PnBullet) {
            p.NumberingStyle = 0; // a bullet has no numbering style
        } else if (PnBefore == "(" && PnAfter == ")") {
            // The tests run from the most specific on: "(" and ")" give this, a lone ")" gives
            // PFNS_PAREN, "." gives PFNS_PERIOD, and anything else leaves the number plain.
            p.NumberingStyle = PFNS_PARENS;
        } else if (PnAfter == ")") {
            p.NumberingStyle = PFNS_PAREN;
        } else if (PnAfter == ".") {
            p.NumberingStyle = PFNS_PERIOD;
        } else {
            p.NumberingStyle = PFNS_PLAIN;
        }
    }

    // Passes over the rest of a group without reading it: skipped, or kept
    // as RTF text (opaque objects).
    void BeginScan(Boolean keep, const std::string& start) {
        // The group's opening brace is already consumed, so the depth begins at 1 and start
        // supplies what was read of it when it is to be kept. The state pushed for the group stays
        // on the stack until EndScan.
        Scanning = true;
        ScanKeep = keep;
        ScanDepth = 1;
        ScanPhase = spText;
        Raw.assign(start);
    }

    void EndScan() {
        Scanning = false;
        // the group scanned may be the document's own: then the document ends
        if (Stack.size() > 1) Stack.pop_back();
        else Done = true;
        // This comes after the pop, so the object takes the format of the text around it.
        if (ScanKeep) {
            ResolveMarker();
            TRichObject o;
            o.Kind = TRichObject::okOpaque;
            o.Raw = std::move(Raw);
            Doc.AppendObject(std::move(o), Chp());
        }
        Raw.clear();
    }

    // The scanner follows escapes and \binN (whose bytes may hold braces)
    // so that it finds the group's own closing brace.
    enum TScanPhase : Byte { spText, spEscape, spWord, spBinCount, spBinary };
    TScanPhase ScanPhase = spText;
    std::string ScanWord;
    // While the count is read this is its value so far, then the number of binary bytes still to
    // pass.
    Int64 ScanBin = 0;

    // Answers how many bytes it used, the group's closing brace included. The phase lives in
    // members, so a chunk may end anywhere, even inside an escape or binary data.
    std::size_t Scan(const Byte* p, std::size_t n) {
        std::size_t i = 0;
        for (; i < n; ++i) {
            const Byte c = p[i];
            switch (ScanPhase) {
            case spBinary:
                // Binary bytes are counted, not looked at: in "\bin3 a}b}" the first brace is data
                // and the second closes the group.
                if (--ScanBin <= 0) ScanPhase = spText;
                continue;
            case spEscape:
                if (IsLetter(c)) {
                    ScanWord.assign(1, char(c));
                    ScanPhase = spWord;
                } else {
                    // A symbol escape is over after one character, so \{ and \} do not change the
                    // depth.
                    ScanPhase = spText;
                }
                continue;
            case spWord:
                // The limit keeps a long run of letters from growing the word; after 32 of them
                // the rest is passed over as text.
                if (IsLetter(c) && ScanWord.size() < 32) {
                    ScanWord.push_back(char(c));
                    continue;
                }
                if (ScanWord == "bin" && IsDigit(c)) {
                    ScanPhase = spBinCount;
                    ScanBin = c - '0';
                    continue;
                }
                ScanPhase = spText;
                break; // c is read as text below
            case spBinCount:
                // Stops the count at nine digits, so it stays within range.
                if (IsDigit(c) && ScanBin < 100000000) {
                    ScanBin = ScanBin * 10 + (c - '0');
                    continue;
                }
                ScanPhase = ScanBin > 0 ? spBinary : spText;
                // The one blank after the count is a delimiter and not part of the data.
                if (c == ' ') continue;
                // Without a blank, c is itself the first byte of the data and is counted off here.
                if (ScanPhase == spBinary) {
                    --ScanBin;
                    if (ScanBin <= 0) ScanPhase = spText;
                    continue;
                }
                break;
            case spText:
                break;
            }
            if (c == '\\') {
                ScanPhase = spEscape;
            } else if (c == '{') {
                ++ScanDepth;
            } else if (c == '}') {
                if (--ScanDepth == 0) {
                    // Copies up to and including the closing brace, so Raw ends as one balanced
                    // group.
                    if (ScanKeep) Raw.append(reinterpret_cast<const char*>(p), i + 1);
                    EndScan();
                    return i + 1;
                }
            }
        }
        if (ScanKeep) Raw.append(reinterpret_cast<const char*>(p), n);
        // The whole chunk is used, so no unfinished token is held back while scanning.
        return n;
    }

    // ---- control words

    void Paragraph() {
        // Text goes out before the mark that ends it. In a destination other than the document's
        // text, a \par then does nothing.
        FlushText();
        if (Top().Dest != dRtf) return;
        // FlushText settles the marker only when there is text, so a list paragraph without any is
        // settled here.
        ResolveMarker();
        Doc.AppendParagraph(CurrentPap(), Top().Chp);
    }

    // \sect and \page end the paragraph they stand in; one that holds
    // nothing yet is not ended again.
    void BreakParagraph() {
        FlushText();
        if (Top().Dest != dRtf) return;
        // The document's end standing at the start of its last paragraph means nothing is in it. A
        // waiting marker counts as content, though it is not in the document yet.
        if (!MarkerPending && Doc.Length() == Doc.ParagraphStart(Doc.ParagraphCount() - 1)) return;
        Paragraph();
    }

    // Builds the finished format on a copy. The state keeps the raw values, so the next paragraph
    // can change \sl or \ls and have them interpreted anew.
    TRichParaFormat CurrentPap() {
        TRichParaFormat p = Top().Pap;
        const TState& s = Top();
        ListNumbering(s, p);
        // With \slmult1 the value is a multiple: \sl360 gives rule 1, \sl480 rule 2, and \sl288
        // rule 5 with 288 / 12 = 24.
        if (s.SlMult) {
            if (s.SlRaw == 360) p.LineSpacingRule = 1;
            else if (s.SlRaw == 480) p.LineSpacingRule = 2;
            else if (s.SlRaw > 0) {
                p.LineSpacingRule = 5;
                p.LineSpacing = s.SlRaw / 12;
            }
        } else if (s.SlRaw > 0) {
            // Without \slmult the sign chooses the rule: \sl300 gives rule 3 with 300, \sl-300
            // rule 4 with 300. Zero leaves the spacing alone.
            p.LineSpacingRule = 3;
            p.LineSpacing = s.SlRaw;
        } else if (s.SlRaw < 0) {
            p.LineSpacingRule = 4;
            p.LineSpacing = -s.SlRaw;
        }
        p.Normalize();
        return p;
    }

    // For characters that control words and symbols stand for; it sends waiting bytes ahead to
    // keep the order.
    void PutChar(::velmora::Char c) {
        FlushBytes();
        TakeText(&c, 1);
    }

    // Runs one complete control word. Destination words are tried first, when the place allows
    // them; the rest go to the handler of the current destination, since a word such as \f has a
    // different meaning in the font table than in text.
    void ControlWord(std::string_view w, Boolean hasParam, Integer param, Boolean) {
        // a \u's fallback: control words count as one character
        if (SkipChars > 0) {
            --SkipChars;
            return;
        }
        FlushBytes();
        TState& s = Top();
        // Both this flag and the star are saved and cleared at once, so the word after this one no
        // longer counts as a destination.
        const Boolean first = FirstInGroup;
        FirstInGroup = false;
        // the document's group opens with \rtf
        if (!HeaderSeen) {
            HeaderSeen = true;
            // Input whose first word is another, or whose \rtf is not first in the outer group, is
            // marked as wrong but still read.
            if (!(first && Stack.size() == 1 && w == "rtf")) Error = true;
        }
        const Boolean star = StarPending;
        StarPending = false;

        // destinations
        if (first || star) {
            if (w == "fonttbl") {
                FlushText();
                s.Dest = dFontTable;
                return;
            }
            if (w == "colortbl") {
                FlushText();
                s.Dest = dColorTable;
                // A second colour table replaces the first; text already read keeps its colours,
                // as formats hold the colour and not the index.
                Colors.clear();
                NextColor = TColorEntry();
                ColorTouched = false;
                return;
            }
            if (w == "pict") {
                FlushText();
                // A picture is taken where text is, or within a picture group; elsewhere the group
                // is skipped unread.
                if (s.Dest == dRtf || s.Dest == dPict) {
                    s.Dest = dPict;
                    PictHeader.clear();
                    PictData.clear();
                    PictNibble = -1;
                } else {
                    BeginScan(false, {});
                }
                return;
            }
            if (w == "object") {
                FlushText();
                // the group as it came, its first control word included as
                // written: its parameter may hold more digits than are read
                if (s.Dest == dRtf) BeginScan(true, "{" + std::string(WordText));
                else BeginScan(false, {});
                return;
            }
            if (w == "pn") {
                FlushText();
                s.Dest = dPn;
                // The numbering of an earlier \pn must not show through, so each group starts from
                // nothing.
                PnFmt = TRichParaFormat();
                PnBefore.clear();
                PnAfter.clear();
                PnBullet = false;
                PnStartSeen = false;
                return;
            }
            if (w == "pntxtb" || w == "pntxta") {
                // The texts before and after a number are read just inside \pn; elsewhere their
                // group is skipped.
                if (s.Dest == dPn) {
                    s.Dest = w == "pntxtb" ? dPnBefore : dPnAfter;
                    (w == "pntxtb" ? PnBefore : PnAfter).clear();
                } else {
                    BeginScan(false, {});
                }
                return;
            }
            if (w == "field") {
                FlushText();
                // Forgets the instruction of the field before, so that a field without one does
                // not take over its address.
                FieldInst.clear();
                return;
            }
            if (w == "listtable" || w == "listoverridetable") {
                FlushText();
                if (w == "listtable") {
                    s.Dest = dListTable;
                    Lists.clear();
                } else {
                    s.Dest = dListOverride;
                    Overrides.clear();
                }
                return;
            }
            if (s.Dest == dListTable && (w == "list" || w == "listlevel" || w == "leveltext")) {
                if (w == "list") Lists.emplace_back();
                else if (Lists.empty()) BeginScan(false, {});
                else if (w == "listlevel") Lists.back().Levels.emplace_back();
                else {
                    s.Dest = dLevelText;
                    LevelText.clear();
                }
                return;
            }
            if (s.Dest == dListOverride && w == "listoverride") {
                // An override without \listid then points at id 0 instead of the list of the one
                // before it.
                OverrideListId = 0;
                return;
            }
            if (w == "listtext") {
                FlushText();
                if (s.Dest == dRtf) {
                    s.Dest = dListText;
                    Marker.clear();
                    MarkerPending = false;
                } else {
                    BeginScan(false, {});
                }
                return;
            }
            if (w == "upr" && s.Dest == dRtf) {
                FlushText();
                s.Dest = dUpr;
                return;
            }
            if (w == "ud" && s.Dest == dUpr) {
                s.Dest = dRtf; // the Unicode form is the text
                return;
            }
            if (w == "fldinst") {
                FlushText();
                s.Dest = dFieldInst;
                FieldInst.clear();
                return;
            }
            if (w == "fldrslt") {
                FlushText();
                std::u16string_view inst(FieldInst);
                while (!inst.empty() && inst.front() == u' ') inst.remove_prefix(1);
                if (inst.substr(0, 9) == u"HYPERLINK" && s.Dest == dRtf) {
                    s.Link = true;
                    s.LinkAddress = LinkAddress(inst.substr(9));
                    // The marker must be in the document before the start is noted, or it would be
                    // measured as part of the link's text.
                    ResolveMarker();
                    LinkStart = Doc.Length();
                }
                // The result of any other field is read as ordinary text.
                return;
            }
            if (w == "shppict") return; // its picture is read; the alternative after it is skipped
            // Comes after the known destinations, so a starred word that is understood is still
            // read and just the unknown ones are passed over.
            if (star || IsSkipped(w)) {
                FlushText();
                BeginScan(false, {});
                return;
            }
        }

        switch (s.Dest) {
        case dFontTable: FontWord(w, hasParam, param); return;
        case dColorTable: ColorWord(w, param); return;
        case dPict:
            if (w == "bin") {
                // The bytes themselves are taken by Process before it looks for tokens again, so
                // they cannot be mistaken for braces or backslashes.
                BinLeft = std::max(0, param);
                return;
            }
            // Rebuilds the picture's properties from the words as parsed, without blanks:
            // "\picw100 \pich50" is kept as "\picw100\pich50".
            PictHeader += '\\';
            PictHeader += w;
            if (hasParam) PictHeader += std::to_string(param);
            return;
        case dPn: PnWord(w, hasParam, param); return;
        case dListTable: ListWord(w, param); return;
        case dListOverride:
            // The id is filed when \ls arrives, so \listid has to come before it in the override.
            if (w == "listid") OverrideListId = param;
            else if (w == "ls") Overrides[param] = OverrideListId;
            return;
        // Formatting words in a marker act on its own group's state, from which TakeText takes the
        // marker's format.
        case dListText: BodyWord(s, w, hasParam, param); return;
        default: break;
        }

        if (w == "bin") {
            BinLeft = std::max(0, param);
            return;
        }
        // These destinations take Unicode characters and ignore other words.
        if (s.Dest != dRtf) {
            if (w == "u") {
                const Char c = Char(param < 0 ? param + 65536 : param);
                TakeText(&c, 1);
                SkipChars = s.UC;
            }
            if (w == "uc") s.UC = std::max(0, param);
            return;
        }
        BodyWord(s, w, hasParam, param);
    }

    void FontWord(std::string_view w, Boolean hasParam, Integer param) {
        // The words of an entry may come in any order, as each keeps the bits of the other:
        // \fswiss and \fprq2 give 0x20 and 2, together 0x22, either way round.
        if (w == "f") {
            // A new \f ends an entry whose ';' was left out; without a name there is nothing worth
            // storing.
            if (NextFontNumber >= 0 && !FontName.empty()) EndFontEntry();
            NextFontNumber = hasParam ? param : 0;
        } else if (w == "fcharset") NextFont.Charset = Byte(param);
        else if (w == "fprq") NextFont.Pitch = Byte((NextFont.Pitch & 0xF0) | (param & 3));
        else if (w == "cpg") NextFont.CodePage = param;
        else if (w == "froman") NextFont.Pitch = Byte((NextFont.Pitch & 3) | 0x10);
        else if (w == "fswiss") NextFont.Pitch = Byte((NextFont.Pitch & 3) | 0x20);
        else if (w == "fmodern") NextFont.Pitch = Byte((NextFont.Pitch & 3) | 0x30);
        else if (w == "fscript") NextFont.Pitch = Byte((NextFont.Pitch & 3) | 0x40);
        else if (w == "fdecor") NextFont.Pitch = Byte((NextFont.Pitch & 3) | 0x50);
        else if (w == "u") {
            const ::velmora::Char c = ::velmora::Char(param < 0 ? param + 65536 : param);
            TakeText(&c, 1);
            SkipChars = Top().UC;
        }
    }

    // Words apply to the list or level opened last. \listid belongs to the list and may follow its
    // levels; a level word before any \listlevel is ignored.
    void ListWord(std::string_view w, Integer param) {
        if (Lists.empty()) return;
        if (w == "listid") {
            Lists.back().Id = param;
            return;
        }
        if (Lists.back().Levels.empty()) return;
        TListLevel& level = Lists.back().Levels.back();
        if (w == "levelnfc" || w == "levelnfcn") level.Nfc = param;
        else if (w == "levelstartat") level.Start = param;
    }

    // The address of a HYPERLINK field: its first argument that is not a
    // switch, quoted ("a \"b\" c", where a backslash escapes the next
    // character) or up to a blank. \l, \m, \o and \t take an argument.
    static String LinkAddress(std::u16string_view inst) {
        Boolean skipNext = false;
        std::size_t i = 0;
        // Each turn reads one argument and then decides whether it is a switch, the argument of
        // one, or the address.
        while (i < inst.size()) {
            if (inst[i] == u' ') {
                ++i;
                continue;
            }
            String arg;
            const Boolean quoted = inst[i] == u'"';
            const Boolean isSwitch = inst[i] == u'\\';
            if (quoted) ++i;
            while (i < inst.size() && (quoted ? inst[i] != u'"' : inst[i] != u' ')) {
                // In "a\\b" the first backslash is dropped and the second kept. In a switch the
                // backslash is part of its name, and one at the very end has nothing to escape and
                // stays.
                if (inst[i] == u'\\' && !isSwitch && i + 1 < inst.size()) ++i;
                arg.push_back(inst[i++]);
            }
            if (quoted && i < inst.size()) ++i; // the closing quote
            if (isSwitch) {
                // With \l "mark" "page" the first argument belongs to the switch and is passed
                // over, so the address is "page".
                skipNext = arg == u"\\l" || arg == u"\\m" || arg == u"\\o" || arg == u"\\t";
                continue;
            }
            if (skipNext) {
                skipNext = false;
                continue;
            }
            return arg;
        }
        // Switches alone give an empty address; the text is still marked as a link.
        return String();
    }

    void ColorWord(std::string_view w, Integer param) {
        const Byte v = Byte(std::clamp(param, 0, 255));
        COLORREF& c = NextColor.Color;
        // Each word replaces its own byte, with red lowest, so the order does not matter:
        // \red255\blue128 gives 0x8000FF.
        if (w == "red") c = (c & 0xFFFF00) | v;
        else if (w == "green") c = (c & 0xFF00FF) | (COLORREF(v) << 8);
        else if (w == "blue") c = (c & 0x00FFFF) | (COLORREF(v) << 16);
        else return;
        // \red0 is enough to make the entry an explicit black instead of automatic.
        NextColor.Auto = false;
    }

    void PnWord(std::string_view w, Boolean hasParam, Integer param) {
        if (w == "pnlvlblt") PnBullet = true;
        else if (w == "pndec" || w == "pnlvlbody" || w == "pnlvlcont") {
            // \pndec always sets Arabic, while the level words do so just when no kind was named
            // yet.
            if (w == "pndec" || PnFmt.Numbering == 0) PnFmt.Numbering = PFN_ARABIC;
        } else if (w == "pnlcltr") PnFmt.Numbering = PFN_LCLETTER;
        else if (w == "pnucltr") PnFmt.Numbering = PFN_UCLETTER;
        else if (w == "pnlcrm") PnFmt.Numbering = PFN_LCROMAN;
        else if (w == "pnucrm") PnFmt.Numbering = PFN_UCROMAN;
        else if (w == "pnchrseq") PnFmt.Numbering = PFN_CHARSEQUENCE;
        else if (w == "pnstart") {
            PnFmt.NumberingStart = Word(std::clamp(param, 0, 0xFFFF));
            PnStartSeen = true;
        }
        else if (w == "pnindent") PnFmt.NumberingTab = Word(std::clamp(param, 0, 0xFFFF));
        (void)hasParam;
    }

    // Applies a word to the document's text or a list marker. s is the top state, and whatever
    // changes its character format flushes first; paragraph properties need no flush, as they are
    // read when the paragraph ends.
    void BodyWord(TState& s, std::string_view w, Boolean hasParam, Integer param) {
        // A switch without a parameter is on: \b and \b1 turn bold on, \b0 turns it off.
        const Boolean on = !hasParam || param != 0;
        // distances: twice what a format holds, for \li is a sum of two
        const Integer twips = std::clamp(param, -2 * RichMaxTwips, 2 * RichMaxTwips);
        auto effect = [&](DWORD bit) {
            FlushText();
            if (on) s.Chp.Effects |= bit;
            else s.Chp.Effects &= ~bit;
        };
        // The first letter narrows the comparisons. The word is not empty, for the tokenizer calls
        // a control word just what starts with a letter.
        switch (w.front()) {
        case 'a':
            // Bytes waiting under the old code page were already decoded by ControlWord, so the
            // change affects what follows.
            if (w == "ansicpg") CodePage = param > 0 ? param : 1252;
            else if (w == "ansi") CodePage = 1252;
            break;
        case 'b':
            if (w == "b") effect(CFE_BOLD);
            else if (w == "bullet") PutChar(0x2022);
            break;
        case 'c':
            if (w == "cf") {
                SetColor(s.Chp.Color, CFE_AUTOCOLOR, param);
            } else if (w == "cb") {
                SetColor(s.Chp.BackColor, CFE_AUTOBACKCOLOR, param);
            } else if (w == "cell") {
                // Tables become lines of text: each cell ends in a tab and \row ends the
                // paragraph, so a row of "a" and "b" reads as a, tab, b, tab.
                PutChar(u'\t');
            }
            break;
        case 'd':
            if (w == "deff") {
                DefFont = param;
                ApplyDefFont();
            }
            break;
        case 'e':
            if (w == "emdash") PutChar(0x2014);
            else if (w == "endash") PutChar(0x2013);
            else if (w == "emspace") PutChar(0x2003);
            else if (w == "enspace") PutChar(0x2002);
            break;
        case 'f':
            if (w == "f") {
                FlushText();
                SelectFont(s, param);
            } else if (w == "fs") {
                FlushText();
                // Half points become twips: \fs24 gives 240. The cap of 3276 keeps the result at
                // 32760 at most, and sizes of zero or less are ignored.
                if (param > 0) s.Chp.Size = std::min(param, 3276) * 10;
            } else if (w == "fi") {
                FirstIndent(s, std::clamp(param, -RichMaxTwips, RichMaxTwips));
            }
            break;
        case 'h':
            if (w == "highlight") SetColor(s.Chp.BackColor, CFE_AUTOBACKCOLOR, param);
            break;
        case 'i':
            // The level is held to 0 through 8, so ListNumbering can use it as an index after
            // checking the upper end alone.
            if (w == "i") effect(CFE_ITALIC);
            else if (w == "ilvl") s.Ilvl = std::clamp(param, 0, 8);
            break;
        case 'l':
            if (w == "li") LeftIndent(s, twips);
            else if (w == "line") PutChar(RichLineBreakChar);
            else if (w == "lquote") PutChar(0x2018);
            else if (w == "ldblquote") PutChar(0x201C);
            else if (w == "ls") s.Ls = param;
            else if (w == "ltrmark") PutChar(0x200E);
            break;
        case 'm':
            if (w == "mac") CodePage = 10000;
            break;
        case 'p':
            if (w == "par") Paragraph();
            else if (w == "page") BreakParagraph();
            else if (w == "pca") CodePage = 850;
            else if (w == "pc") CodePage = 437;
            else if (w == "pard") {
                // Also takes the paragraph out of its list, which would otherwise go on numbering
                // those that follow. Character formatting is untouched.
                s.Pap = TRichParaFormat();
                s.SlRaw = 0;
                s.SlMult = false;
                s.TabKind = 0;
                s.Ls = 0;
                s.Ilvl = 0;
            } else if (w == "plain") {
                FlushText();
                // Face and size come from the base; its effects do not, so text after \plain is
                // neither bold nor coloured even where the base is.
                s.Chp = Base;
                s.Chp.Effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
                s.Chp.Color = s.Chp.BackColor = 0;
                s.Font = DefFont;
            } else if (w == "protect") {
                effect(CFE_PROTECTED);
            }
            break;
        case 'q':
            if (w == "qmspace") PutChar(0x2005);
            else if (w == "ql") s.Pap.Alignment = PFA_LEFT;
            else if (w == "qr") s.Pap.Alignment = PFA_RIGHT;
            else if (w == "qc") s.Pap.Alignment = PFA_CENTER;
            else if (w == "qj") s.Pap.Alignment = PFA_JUSTIFY;
            break;
        case 'r':
            if (w == "ri") s.Pap.RightIndent = twips;
            else if (w == "row") Paragraph();
            else if (w == "rquote") PutChar(0x2019);
            else if (w == "rdblquote") PutChar(0x201D);
            else if (w == "rtlmark") PutChar(0x200F);
            break;
        case 's':
            if (w == "strike") effect(CFE_STRIKEOUT);
            else if (w == "sect") BreakParagraph();
            else if (w == "sb") s.Pap.SpaceBefore = twips;
            else if (w == "sa") s.Pap.SpaceAfter = twips;
            else if (w == "sl") s.SlRaw = twips;
            else if (w == "slmult") s.SlMult = param != 0;
            break;
        case 't':
            if (w == "tab") PutChar(u'\t');
            else if (w == "tx") {
                // Position, alignment and leader share one number: \tqr\tldot\tx1440 gives
                // 0x02000000, 0x10000000 and 0x5A0, together 0x120005A0. Stops beyond the array's
                // size are dropped.
                if (s.Pap.TabCount < MAX_TAB_STOPS) s.Pap.Tabs[s.Pap.TabCount++] = (param & 0xFFFFFF) | s.TabKind;
                // Alignment and leader apply to one stop, so the next starts plain.
                s.TabKind = 0;
            } else if (w == "tqr") s.TabKind = (s.TabKind & ~0x0F000000) | 0x02000000;
            else if (w == "tqc") s.TabKind = (s.TabKind & ~0x0F000000) | 0x01000000;
            else if (w == "tqdec") s.TabKind = (s.TabKind & ~0x0F000000) | 0x03000000;
            else if (w == "tldot") s.TabKind = (s.TabKind & 0x0FFFFFFF) | 0x10000000;
            else if (w == "tlhyph") s.TabKind = (s.TabKind & 0x0FFFFFFF) | 0x20000000;
            else if (w == "tlul") s.TabKind = (s.TabKind & 0x0FFFFFFF) | 0x30000000;
            else if (w == "tlth") s.TabKind = (s.TabKind & 0x0FFFFFFF) | 0x40000000;
            else if (w == "tleq") s.TabKind = (s.TabKind & 0x0FFFFFFF) | 0x50000000;
            break;
        case 'u':
            if (w == "u") {
                const ::velmora::Char c = ::velmora::Char(param < 0 ? param + 65536 : param);
                FlushBytes();
                TakeText(&c, 1);
                SkipChars = s.UC;
            } else if (w == "uc") {
                s.UC = std::max(0, param);
            } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash" ||
                       w == "ulwave") {
                // The model's one underline stands for every kind listed.
                effect(CFE_UNDERLINE);
            } else if (w == "ulnone") {
                FlushText();
                s.Chp.Effects &= ~CFE_UNDERLINE;
            }
            break;
        case 'z':
            if (w == "zwj") PutChar(0x200D);
            else if (w == "zwnj") PutChar(0x200C);
            break;
        default:
            break;
        }
    }

    // \li and \fi together give the first line's indent and the offset of
    // the others: start = li + fi, offset = -fi (so li = start + offset).
    static void LeftIndent(TState& s, Integer v) { s.Pap.StartIndent = Fit(Int64(v) - s.Pap.Offset); }
    // Keeps the left indent while the first line moves, so the order of the words does not matter.
    // For \li720\fi-360, li is 720, the offset becomes 360 and the start 360; with \fi-360 first
    // the start is -360, and \li720 then makes it 720 - 360 = 360.
    static void FirstIndent(TState& s, Integer v) {
        const Int64 li = Int64(s.Pap.StartIndent) + s.Pap.Offset;
        s.Pap.Offset = -v;
        s.Pap.StartIndent = Fit(li + v);
    }
    // Sums are made in 64 bits and limited here, so indents repeated or added up cannot overflow
    // the field.
    static Integer Fit(Int64 v) { return Integer(std::clamp<Int64>(v, -4 * Int64(RichMaxTwips), 4 * Int64(RichMaxTwips))); }

    // Colour table entry N into a colour; 0 and entries that are not there
    // mean the automatic colour.
    void SetColor(COLORREF& color, DWORD autoBit, Integer n) {
        // color refers into the top state's format, so the text before has to leave with the old
        // colour first.
        FlushText();
        TState& s = Top();
        if (ColorAt(n, color)) {
            s.Chp.Effects &= ~autoBit;
        } else {
            // The automatic bit and a zero colour are set together, so equal formats compare equal
            // whatever colour was there before.
            s.Chp.Effects |= autoBit;
            color = 0;
        }
    }

    // Handles a backslash followed by something other than a letter or a quote.
    void Symbol(Byte c) {
        if (SkipChars > 0 && c != '{' && c != '}' && c != '\\') {
            --SkipChars;
            return;
        }
        FirstInGroup = false;
        switch (c) {
        // The word after \* is no longer first in its group; this flag lets it count as a
        // destination nevertheless.
        case '*': StarPending = true; return;
        case '~': PutChar(0x00A0); return;
        case '-': PutChar(0x00AD); return;
        case '_': PutChar(0x2011); return;
        case '\r':
        // A backslash before a line break means \par, unlike a bare line break, which is ignored.
        case '\n': Paragraph(); return;
        case '\\': case '{': case '}':
            // An escaped brace or backslash is one fallback character like any other.
            if (SkipChars > 0) {
                --SkipChars;
                return;
            }
            PutChar(::velmora::Char(c));
            return;
        default: return; // \| \: and the unknown
        }
    }

    // The slow path, byte by byte, for destinations other than text, for 8-bit characters and
    // while a fallback is being skipped.
    void TextByte(Byte c) {
        FirstInGroup = false;
        if (SkipChars > 0) {
            --SkipChars;
            return;
        }
        const TDest d = Top().Dest;
        if (d == dColorTable) {
            if (c == ';') {
                // The ';' closes the entry whether or not a component was named, so the positions
                // in the table stay right.
                Colors.push_back(NextColor);
                NextColor = TColorEntry();
            }
            return;
        }
        if (d == dPict) {
            const Integer h = HexValue(c);
            // Blanks and other separators between the digits are passed over, without losing a
            // first digit already read.
            if (h < 0) return;
            if (PictNibble < 0) PictNibble = h;
            else {
                // The digits 4 and D make the byte 0x4D.
                PictData.push_back(Byte(PictNibble << 4 | h));
                PictNibble = -1;
            }
            return;
        }
        if (c >= 0x80) {
            // An unescaped 8-bit byte is treated like \'hh, so it can be one half of a double-byte
            // character.
            HexByte(c);
            return;
        }
        // only a ';' as written ends a font's name (an escaped one is part
        // of it), and blanks before the name are delimiters
        if (d == dFontTable && (c == ';' || (c == ' ' && FontName.empty() && Bytes.empty()))) {
            // A name given in escaped bytes must be decoded before the entry is closed, or it
            // would be stored without them.
            FlushBytes();
            if (c == ';') EndFontEntry();
            return;
        }
        FlushBytes();
        if (d == dRtf) {
            Text.push_back(::velmora::Char(c));
            return;
        }
        const ::velmora::Char ch = ::velmora::Char(c);
        TakeText(&ch, 1);
    }

    void HexByte(Byte b) {
        if (SkipChars > 0) {
            --SkipChars;
            return;
        }
        FirstInGroup = false;
        if (Top().Dest == dPict) {
            PictData.push_back(b);
            return;
        }
        const Integer cp = CurrentCodePage();
        // Bytes of two code pages cannot be decoded in one call, so the older ones go first.
        if (!Bytes.empty() && cp != BytesCodePage) FlushBytes();
        BytesCodePage = cp;
        Bytes.push_back(char(b));
    }

    // ---- the tokenizer: answers how many bytes it used; the rest is an
    // unfinished token (only when not Final)
    std::size_t Process(const Byte* p, std::size_t n, Boolean final) {
        // Everything before the returned position has been handled. A return before n puts it at
        // the start of a token, which Feed keeps for the next chunk.
        std::size_t i = 0;
        while (i < n) {
            if (Done) return n;
            if (Scanning) {
                i += Scan(p + i, n - i);
                continue;
            }
            if (BinLeft > 0) {
                // Binary data may span chunks: what is here is taken and BinLeft remembers the
                // rest.
                const std::size_t take = std::size_t(std::min<Int64>(BinLeft, Int64(n - i)));
                // Binary data outside a picture is counted off and dropped.
                if (Top().Dest == dPict) PictData.insert(PictData.end(), p + i, p + i + take);
                BinLeft -= Int64(take);
                i += take;
                continue;
            }
            const Byte c = p[i];
            if (!Started) {
                // the header must open the input; the caller sniffs it
                if (c == '{') {
                    Open();
                } else if (c != ' ' && c != '\r' && c != '\n' && c != '\t') {
                    Error = true;
                    Started = true; // read the rest as well as it goes
                    // The byte is not consumed, so it is read again as the first of the content.
                    continue;
                }
                ++i;
                continue;
            }
            switch (c) {
            case '{':
                Open();
                ++i;
                break;
            case '}':
                Close();
                ++i;
                break;
            // Line breaks in the input only wrap it; paragraphs come from \par.
            case '\r':
            case '\n':
                ++i;
                break;
            case '\\': {
                if (i + 1 >= n) {
                    if (!final) return i;
                    ++i;
                    break;
                }
                const Byte d = p[i + 1];
                if (IsLetter(d)) {
                    // A word holds at most 32 letters; any beyond are read as text.
                    std::size_t j = i + 1;
                    while (j < n && IsLetter(p[j]) && j - i <= 32) ++j;
                    const std::size_t wordEnd = j;
                    Boolean neg = false;
                    if (j < n && p[j] == '-') {
                        neg = true;
                        ++j;
                    }
                    const std::size_t digits = j;
                    Int64 v = 0;
                    // Ten digits fit easily in 64 bits and the value is clamped below. Further
                    // digits are text.
                    while (j < n && IsDigit(p[j]) && j - digits < 10) {
                        v = v * 10 + (p[j] - '0');
                        ++j;
                    }
                    // "\b" at the end of a chunk could still become "\bin" or "\b0", so it waits
                    // from the backslash on. In the final pass it is taken as it stands.
                    if (j >= n && !final) return i; // the word may go on in the next chunk
                    const Boolean hasParam = j > digits;
                    // In "\b-x" the word is \b and the text goes on with "-x".
                    if (neg && !hasParam) j = digits - 1; // a lone '-' is not part of the word
                    Boolean space = false;
                    // One blank ends the word and is swallowed; a second one is text.
                    if (j < n && p[j] == ' ') {
                        space = true;
                        ++j;
                    }
                    v = std::clamp<Int64>(neg ? -v : v, -2147483647 - 1, 2147483647);
                    // A view into the input buffer, good just during the call that follows;
                    // BeginScan copies what it keeps.
                    WordText = std::string_view(reinterpret_cast<const char*>(p + i), j - i);
                    ControlWord(std::string_view(reinterpret_cast<const char*>(p + i + 1), wordEnd - i - 1), hasParam,
                         Integer(v), space);
                    i = j;
                } else if (d == '\'') {
                    if (i + 3 >= n && !final) return i;
                    const Integer h1 = i + 2 < n ? HexValue(p[i + 2]) : -1;
                    const Integer h2 = i + 3 < n ? HexValue(p[i + 3]) : -1;
                    if (h1 >= 0 && h2 >= 0) {
                        HexByte(Byte(h1 << 4 | h2));
                        i += 4;
                    } else {
                        // Just the backslash and the quote go; what followed them is read as text.
                        i += 2; // a broken escape is dropped
                    }
                } else {
                    Symbol(d);
                    i += 2;
                }
                break;
            }
            default: {
                // a run of plain text in one go
                if (Top().Dest == dRtf && SkipChars == 0 && c >= 0x20 && c < 0x80 && c != '\\' && c != '{' &&
                    c != '}') {
                    // Bytes waiting to be decoded stand before this run.
                    FlushBytes();
                    FirstInGroup = false;
                    std::size_t j = i;
                    while (j < n && p[j] >= 0x20 && p[j] < 0x80 && p[j] != '\\' && p[j] != '{' && p[j] != '}') ++j;
                    const std::size_t at = Text.size();
                    // Widens the run directly into the buffer, which spares plain text the
                    // per-byte path. The bytes are below 0x80, so each is its own character in
                    // UTF-16.
                    Text.resize(at + (j - i));
                    for (std::size_t k = i; k < j; ++k) Text[at + (k - i)] = ::velmora::Char(p[k]);
                    i = j;
                } else {
                    if (c == '\t') PutChar(u'\t');
                    else if (c >= 0x20 || c >= 0x80) TextByte(c);
                    ++i;
                }
                break;
            }
            }
        }
        return i;
    }

    // Chunks may be cut anywhere. What is left over is one unfinished token of a few dozen bytes
    // at most, as longer material is kept in the members instead.
    void Feed(const Byte* p, std::size_t n) {
        if (Pending.empty()) {
            const std::size_t used = Process(p, n, false);
            Pending.assign(reinterpret_cast<const char*>(p + used), n - used);
            return;
        }
        // The held token is joined to the new bytes and read again from its backslash.
        Pending.append(reinterpret_cast<const char*>(p), n);
        std::string work;
        work.swap(Pending);
        const std::size_t used = Process(reinterpret_cast<const Byte*>(work.data()), work.size(), false);
        Pending.assign(work, used, std::string::npos);
    }

    // Makes a second Finish harmless: the last paragraph is not settled twice.
    Boolean Finished = false;
    void Finish() {
        if (Finished) return;
        if (!Pending.empty()) {
            std::string work;
            work.swap(Pending);
            // With final set, the token held back is read as complete, as no more bytes can
            // follow.
            Process(reinterpret_cast<const Byte*>(work.data()), work.size(), true);
        }
        if (Finished) return;
        Finished = true;
        if (Scanning) {
            // an opaque group cut off keeps what came, closed so that it
            // reads back as one group
            Error = true;
            // an object whose binary data was cut off cannot be written
            // back as one group: it goes
            if (ScanPhase == spBinary || (ScanPhase == spBinCount && ScanBin > 0)) ScanKeep = false;
            if (ScanKeep) {
                // A lone backslash at the end would escape the first brace added below and leave
                // the group open.
                if (ScanPhase == spEscape) Raw.pop_back();
                // One brace for each group still open, the scanned one included.
                Raw.append(std::size_t(std::max(ScanDepth, 1)), '}');
            }
            EndScan();
        }
        FlushText();
        // A last paragraph holding nothing but its marker has had no text to settle it.
        ResolveMarker();
        // Input that ends before the outer group closes is an error, though what was read stays.
        if (!Done || !Started || !HeaderSeen) Error = true;
        // the last paragraph takes the format in effect at the end
        while (Stack.size() > 1) {
            // Each group left open is ended like a closed one, from the inside out, so a picture
            // cut off in the middle still reaches the document with the bytes it has.
            const TState closing = Stack.back();
            Stack.pop_back();
            EndDestination(closing);
        }
        if (!Stack.empty()) {
            // By now just the outer group's state is left, so its paragraph and character formats
            // are the ones used.
            Doc.SetLastParaFormat(CurrentPap());
            // an empty document keeps the format it ended in, for typing
            Doc.SetEmptyFormat(Chp());
        }
    }
};

TRtfReader::TRtfReader(TRichDocument& target, const TRichCharFormat& base)
    : FImpl(std::make_unique<TImpl>(target, base)) {}

// Defined here, where TImpl is complete, as unique_ptr needs that to delete it.
TRtfReader::~TRtfReader() = default;

void TRtfReader::Feed(const Byte* data, std::size_t count) {
    if (count > 0) FImpl->Feed(data, count);
}

void TRtfReader::Finish() { FImpl->Finish(); }

// Ask after Finish: a group that was not closed is noticed only there.
Boolean TRtfReader::GetError() const { return FImpl->Error; }
Integer TRtfReader::GetCodePage() const { return FImpl->CodePage; }

// Stricter than the reader itself, which passes over white space before the first brace: the five
// characters must open the data.
Boolean TRtfReader::LooksLikeRtf(const Byte* data, std::size_t count) {
    return count >= 5 && std::memcmp(data, "{\\rtf", 5) == 0;
}

// Reads a whole string at once. The document is returned even after an error, with whatever was
// understood; error may be null when the caller does not care.
TRichDocument TRtfReader::Read(const std::string& s, const TRichCharFormat& base, Boolean* error) {
    TRichDocument doc;
    doc.SetDefaultFormat(base);
    TRtfReader r(doc, base);
    r.Feed(reinterpret_cast<const Byte*>(s.data()), s.size());
    r.Finish();
    if (error) *error = r.GetError();
    return doc;
}

} // namespace velmora
