/*
 * Keeps rich text as one gap buffer of characters beside sorted tables of positions into it: runs
 * of character format, paragraph starts and embedded objects, with the formats themselves interned
 * and named by index. Replace checks protection, DoReplace applies the length limit and records
 * undo, and RawReplace changes the tables and then the text, after first trying the cheap path of
 * ShiftOnlyReplace. That path leaves a pending move on the run and paragraph tables, so code that
 * reads raw starts or adds and removes entries must call Settle first. Undo steps hold fragments
 * that Apply swaps with the document's, so undo and redo share one routine.
 */
#include "platform/richtext/richdoc.h"

#include "platform/richtext/richedit_messages.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// ---- formats

bool TRichParaFormat::operator==(const TRichParaFormat& o) const {
    // Only the first TabCount tabs are compared; the count is checked before them, so both arrays
    // hold that many in use.
    return Alignment == o.Alignment && StartIndent == o.StartIndent && RightIndent == o.RightIndent &&
           Offset == o.Offset && SpaceBefore == o.SpaceBefore && SpaceAfter == o.SpaceAfter &&
           LineSpacing == o.LineSpacing && LineSpacingRule == o.LineSpacingRule && TabCount == o.TabCount &&
           std::equal(Tabs, Tabs + TabCount, o.Tabs) && Numbering == o.Numbering &&
           NumberingStart == o.NumberingStart && NumberingStyle == o.NumberingStyle &&
           NumberingTab == o.NumberingTab;
}

// Brings equal formats to one spelling, so that operator== can match them and InternPara keeps a
// single entry for each.
void TRichParaFormat::Normalize() {
    // distances stay within 24 bits, so that their sums (RTF's \li is the
    // start indent plus the offset) never overflow
    for (Integer* v : {&StartIndent, &RightIndent, &Offset, &SpaceBefore, &SpaceAfter})
        *v = std::clamp(*v, -RichMaxTwips, RichMaxTwips);
    // A negative value survives this clamp, but not the rules below, which take a spacing only
    // when it is above zero.
    LineSpacing = std::clamp(LineSpacing, -RichMaxTwips, RichMaxTwips);
    // Rule 5 counts twentieths of a line, so 20, 30 and 40 are the single, one-and-a-half and
    // double spacing that rules 0, 1 and 2 name directly.
    if (LineSpacingRule == 5) {
        if (LineSpacing == 20) LineSpacingRule = 0;
        else if (LineSpacing == 30) LineSpacingRule = 1;
        else if (LineSpacing == 40) LineSpacingRule = 2;
    }
    // Rules from 3 up need a positive distance; without one the paragraph falls back to single
    // spacing.
    if (LineSpacingRule >= 3 && LineSpacing <= 0) LineSpacingRule = 0;
    // Rules 0 to 2 carry no distance, so a leftover value must not make two equal formats differ.
    // This has to come after the two changes of rule above.
    if (LineSpacingRule <= 2) LineSpacing = 0;
    TabCount = SmallInt(std::clamp<Integer>(TabCount, 0, MAX_TAB_STOPS));
    for (Integer i = TabCount; i < MAX_TAB_STOPS; ++i) Tabs[i] = 0;
}

// Copies into d just the members that m names; the rest of d stays. The effects go over as bits,
// which works because each CFM_ effect mask has the same bit as its CFE_ flag.
void ApplyCharFormat(TRichCharFormat& d, DWORD m, const TRichCharFormat& s) {
    const DWORD effects = m & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK);
    d.Effects = (d.Effects & ~effects) | (s.Effects & effects);
    // The address goes with the effect: turning the link off also drops its address.
    if (m & CFM_LINK) d.Link = (s.Effects & CFE_LINK) ? s.Link : String();
    if (m & CFM_COLOR) {
        // The automatic flag travels with the colour, so setting a real colour ends the automatic
        // one and the reverse.
        d.Effects = (d.Effects & ~CFE_AUTOCOLOR) | (s.Effects & CFE_AUTOCOLOR);
        d.Color = s.Color;
    }
    if (m & CFM_BACKCOLOR) {
        d.Effects = (d.Effects & ~CFE_AUTOBACKCOLOR) | (s.Effects & CFE_AUTOBACKCOLOR);
        d.BackColor = s.BackColor;
    }
    // sizes are kept in half points, as RTF carries them
    if ((m & CFM_SIZE) && s.Size > 0) d.Size = std::clamp((std::min(s.Size, 32760) + 5) / 10 * 10, 10, 32760);
    if (m & CFM_FACE) {
        d.Face = s.Face;
        d.Pitch = s.Pitch;
    }
    if (m & CFM_CHARSET) d.Charset = s.Charset;
    // an automatic colour has no value of its own
    if (d.Effects & CFE_AUTOCOLOR) d.Color = 0;
    // Zeroing here lets formats that are both automatic compare equal whatever colour the caller
    // left in the member.
    if (d.Effects & CFE_AUTOBACKCOLOR) d.BackColor = 0;
}

// Answers the members of m on which a and b agree. Folding it over a range's formats, as
// GetCharFormat does, leaves the members that hold for the whole range.
DWORD AgreeingCharFormat(const TRichCharFormat& a, const TRichCharFormat& b, DWORD m) {
    DWORD out = m;
    const DWORD bits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
    // The exclusive or leaves a bit for each effect that differs, and those bits are also the mask
    // bits to drop.
    out &= ~(bits & (a.Effects ^ b.Effects));
    if (((a.Effects ^ b.Effects) & CFE_AUTOCOLOR) || a.Color != b.Color) out &= ~CFM_COLOR;
    if (((a.Effects ^ b.Effects) & CFE_AUTOBACKCOLOR) || a.BackColor != b.BackColor) out &= ~CFM_BACKCOLOR;
    if (a.Size != b.Size) out &= ~CFM_SIZE;
    // Face and pitch are set under one mask bit, so a difference in either clears it.
    if (a.Face != b.Face || a.Pitch != b.Pitch) out &= ~CFM_FACE;
    if (a.Charset != b.Charset) out &= ~CFM_CHARSET;
    return out;
}

// Changes the members of d named by m. Values out of range for alignment, numbering kind or line
// spacing rule are passed over, leaving d's own; the distances and tab count are brought into
// range at the end.
void ApplyParaFormat(TRichParaFormat& d, DWORD m, const TRichParaFormat& s) {
    // An absolute start indent wins when both bits are set. With the relative one alone the value
    // is added: 720 in d and 360 in s give 1080.
    if (m & PFM_STARTINDENT) d.StartIndent = s.StartIndent;
    else if (m & PFM_OFFSETINDENT) d.StartIndent += s.StartIndent;
    if (m & PFM_RIGHTINDENT) d.RightIndent = s.RightIndent;
    if (m & PFM_OFFSET) d.Offset = s.Offset;
    if ((m & PFM_ALIGNMENT) && s.Alignment >= PFA_LEFT && s.Alignment <= PFA_JUSTIFY) d.Alignment = s.Alignment;
    if (m & PFM_TABSTOPS) {
        d.TabCount = SmallInt(std::clamp<Integer>(s.TabCount, 0, MAX_TAB_STOPS));
        // Old tabs past the new count are left here and zeroed by Normalize below.
        std::copy(s.Tabs, s.Tabs + d.TabCount, d.Tabs);
    }
    if ((m & PFM_NUMBERING) && s.Numbering <= PFN_CHARSEQUENCE) d.Numbering = s.Numbering;
    if (m & PFM_SPACEBEFORE) d.SpaceBefore = s.SpaceBefore;
    if (m & PFM_SPACEAFTER) d.SpaceAfter = s.SpaceAfter;
    // Rule and distance go over together, since the distance means nothing without its rule.
    if ((m & PFM_LINESPACING) && s.LineSpacingRule <= 5) {
        d.LineSpacingRule = s.LineSpacingRule;
        d.LineSpacing = s.LineSpacing;
    }
    if (m & PFM_NUMBERINGSTYLE) d.NumberingStyle = s.NumberingStyle;
    if (m & PFM_NUMBERINGTAB) d.NumberingTab = s.NumberingTab;
    if (m & PFM_NUMBERINGSTART) d.NumberingStart = s.NumberingStart;
    d.Normalize();
}

// The paragraph counterpart of AgreeingCharFormat: a member stays in the answer only where both
// formats have the same value.
DWORD AgreeingParaFormat(const TRichParaFormat& a, const TRichParaFormat& b, DWORD m) {
    DWORD out = m;
    // Both indent bits read the same member, so a difference clears both.
    if (a.StartIndent != b.StartIndent) out &= ~(PFM_STARTINDENT | PFM_OFFSETINDENT);
    if (a.RightIndent != b.RightIndent) out &= ~PFM_RIGHTINDENT;
    if (a.Offset != b.Offset) out &= ~PFM_OFFSET;
    if (a.Alignment != b.Alignment) out &= ~PFM_ALIGNMENT;
    // The counts are compared first, so the tabs are read only when both have the same number.
    if (a.TabCount != b.TabCount || !std::equal(a.Tabs, a.Tabs + a.TabCount, b.Tabs)) out &= ~PFM_TABSTOPS;
    if (a.Numbering != b.Numbering) out &= ~PFM_NUMBERING;
    if (a.SpaceBefore != b.SpaceBefore) out &= ~PFM_SPACEBEFORE;
    if (a.SpaceAfter != b.SpaceAfter) out &= ~PFM_SPACEAFTER;
    if (a.LineSpacing != b.LineSpacing || a.LineSpacingRule != b.LineSpacingRule) out &= ~PFM_LINESPACING;
    if (a.NumberingStyle != b.NumberingStyle) out &= ~PFM_NUMBERINGSTYLE;
    if (a.NumberingTab != b.NumberingTab) out &= ~PFM_NUMBERINGTAB;
    if (a.NumberingStart != b.NumberingStart) out &= ~PFM_NUMBERINGSTART;
    return out;
}

// Hashes a format for the index that Intern searches. Each member mixed in must also count in the
// format's equality, or equal formats could hash apart and be stored twice.
std::size_t TRichDocument::THash::operator()(const TRichCharFormat& f) const {
    std::size_t h = std::hash<String>()(f.Face);
    // Each value is mixed with the hash so far, so the order of the calls matters and equal values
    // in two members do not cancel out.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::size_t(f.Size));
    mix(f.Effects);
    mix(f.Color);
    mix(f.BackColor);
    mix(std::size_t(f.Charset) << 8 | f.Pitch);
    if (!f.Link.empty()) mix(std::hash<String>()(f.Link));
    return h;
}

// Turns plain text into a fragment of a single format. CR LF, a lone CR and a lone LF each become
// one CR, the document's paragraph mark: "a\r\nb\nc" becomes "a\rb\rc" with two entries in
// ParaFormats.
TRichFragment TRichFragment::FromText(const String& s, const TRichCharFormat& format, const TRichParaFormat& para) {
    TRichFragment f;
    f.Text.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Char c = s[i];
        if (c == u'\r') {
            // Skips the LF of a pair, which would otherwise make a second, empty paragraph.
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            f.Text.push_back(u'\r');
        } else if (c == u'\n') {
            f.Text.push_back(u'\r');
        } else {
            f.Text.push_back(c);
        }
    }
    // One format for each CR, counted after the line ends are converted; the text after the last
    // CR is covered by LastPara.
    f.ParaFormats.assign(std::size_t(std::count(f.Text.begin(), f.Text.end(), u'\r')), para);
    // Empty text gets no run; RawReplace then falls back to the format at the place of the edit.
    if (!f.Text.empty()) f.Runs.push_back({0, format});
    f.LastPara = para;
    return f;
}

// ---- the undo step: swapping the stored piece with the document's

struct TRichDocument::TStep {
    // A text step puts back characters with all their formats; a paragraph step puts back
    // paragraph formats alone and leaves the text as it is.
    enum TKind { skText, skPara };
    TKind Kind = skText;
    // skText: [Start, Start + Len) of the document was Saved
    Integer Start = 0;
    // The length of what stands in the document now, not of Saved. Apply sets it anew at each
    // swap.
    Integer Len = 0;
    TRichFragment Saved;
    // skPara: the formats of the paragraphs from First on
    Integer First = 0;
    // Swapped one by one with the document's formats, so after an undo they are the ones a redo
    // needs.
    std::vector<TRichParaFormat> Paras;
    // the paragraph after the range (its format is not part of Saved)
    Boolean Typing = false;
};

// ---- the text and its gap

void TGapText::MoveGap(Integer To) const {
    // Moves the gap so that it starts at To, a text position that does not count the gap. It
    // changes the layout and not the text, which is why const readers may call it. With a gap of 2
    // at 3, "abc__de" moved to 1 becomes "a__bcde".
    const std::size_t gap = std::size_t(FGapEnd - FGapStart);
    if (gap == 0) {
        // An empty gap can be placed anywhere without copying.
        FGapStart = FGapEnd = To;
        return;
    }
    Char* b = FBuf.data();
    if (To < FGapStart) {
        const std::size_t n = std::size_t(FGapStart - To);
        // The characters between To and the gap slide to the gap's far side. The two ranges may
        // overlap, hence memmove.
        std::memmove(b + To + gap, b + To, n * sizeof(Char));
    } else if (To > FGapStart) {
        const std::size_t n = std::size_t(To - FGapStart);
        std::memmove(b + FGapStart, b + FGapEnd, n * sizeof(Char));
    }
    FGapEnd = To + Integer(gap);
    FGapStart = To;
}

// Answers the range as one contiguous view without copying it out. The view holds until the text
// changes or the gap moves, which another View or Whole may cause.
std::u16string_view TGapText::View(Integer Start, Integer End) const {
    if (Start < FGapStart && FGapStart < End && FGapEnd > FGapStart)
        MoveGap(FGapStart - Start <= End - FGapStart ? Start : End);
    // The gap now lies outside the range, so either the whole range is before it and needs no
    // correction, or the whole range is after it and is offset by its length.
    const Integer at = Start < FGapStart ? Start : Start + FGapEnd - FGapStart;
    return std::u16string_view(FBuf.data() + at, std::size_t(End - Start));
}

// Gives the buffer itself as the text: the gap is pushed to the end and cut off. An insertion
// longer than what it replaces must then open a new gap and copy the text, so calling this between
// keystrokes is costly.
const String& TGapText::Whole() const {
    if (FGapEnd > FGapStart) {
        MoveGap(Integer(FBuf.size()) - (FGapEnd - FGapStart));
        FBuf.resize(std::size_t(FGapStart));
        FGapEnd = FGapStart;
    }
    return FBuf;
}

// Copies the part before the gap and the part after it, leaving the gap where it is. The caller
// must pass a range inside the text.
String TGapText::Substr(Integer Start, Integer Count) const {
    String out;
    out.reserve(std::size_t(Count));
    // Where the range meets the gap. A gap outside the range is clamped to one end, and one of the
    // two parts is then empty.
    const Integer mid = std::clamp(FGapStart, Start, Start + Count);
    out.append(FBuf.data() + Start, std::size_t(mid - Start));
    const Integer gap = FGapEnd - FGapStart;
    out.append(FBuf.data() + mid + gap, std::size_t(Start + Count - mid));
    return out;
}

// Deletes and inserts at one place. S must not view this buffer, since moving the gap shifts its
// characters and growing frees them.
void TGapText::Replace(Integer Start, Integer Count, std::u16string_view S) {
    MoveGap(Start);
    // The characters to remove follow the gap, so widening it over them deletes them without
    // copying.
    FGapEnd += Count;
    const Integer need = Integer(S.size());
    if (FGapEnd - FGapStart < need) {
        // room for this and for what comes after it: text appended at the
        // end (a load) doubles the room, as a string does, so a long load
        // copies each character about twice; typing elsewhere gets an
        // eighth of the text more
        const std::size_t tail = FBuf.size() - std::size_t(FGapEnd);
        // With nothing after the gap the extra room is the whole buffer size, elsewhere an eighth.
        // A buffer of 80,000 thus gains 80,000 or 10,000 beyond the need, and never less than
        // 4096.
        const std::size_t extra = tail == 0 ? FBuf.size() : FBuf.size() / 8;
        const std::size_t gap = std::size_t(need) + std::max<std::size_t>(4096, extra);
        String grown;
        grown.reserve(std::size_t(FGapStart) + gap + tail);
        grown.append(FBuf.data(), std::size_t(FGapStart));
        grown.append(gap, Char(0));
        grown.append(FBuf.data() + FGapEnd, tail);
        FBuf.swap(grown);
        // The new gap starts where the old one did; only its end differs.
        FGapEnd = FGapStart + Integer(gap);
    }
    std::copy(S.begin(), S.end(), FBuf.begin() + FGapStart);
    // The inserted text joins the part before the gap, so further typing at that place needs no
    // move.
    FGapStart += need;
}

void TGapText::Clear() {
    FBuf.clear();
    FGapStart = FGapEnd = 0;
}

// ---- construction

TRichDocument::TRichDocument() { Clear(); }

// The pending moves are copied with the tables they belong to, so the source need not be settled.
// Undo and redo steps, the undo limit and the callbacks are not copied.
TRichDocument::TRichDocument(const TRichDocument& o)
    : FText(o.FText), FRuns(o.FRuns), FParaStarts(o.FParaStarts), FRunShiftFrom(o.FRunShiftFrom),
      FRunShift(o.FRunShift), FParaShiftFrom(o.FParaShiftFrom), FParaShift(o.FParaShift), FParaFmts(o.FParaFmts),
      FObjectPos(o.FObjectPos),
      FObjects(o.FObjects), FFormats(o.FFormats), FParas(o.FParas), FFormatIndex(o.FFormatIndex),
      FDefault(o.FDefault), FLimit(o.FLimit), FAnchor(o.FAnchor), FCaret(o.FCaret), FModified(o.FModified) {}

TRichDocument& TRichDocument::operator=(const TRichDocument& o) {
    if (this != &o) {
        // The copy is made before anything here changes, so a failure to allocate it leaves this
        // document as it was.
        TRichDocument copy(o);
        std::swap(FText, copy.FText);
        std::swap(FRuns, copy.FRuns);
        std::swap(FParaStarts, copy.FParaStarts);
        std::swap(FRunShiftFrom, copy.FRunShiftFrom);
        std::swap(FRunShift, copy.FRunShift);
        std::swap(FParaShiftFrom, copy.FParaShiftFrom);
        std::swap(FParaShift, copy.FParaShift);
        std::swap(FParaFmts, copy.FParaFmts);
        std::swap(FObjectPos, copy.FObjectPos);
        std::swap(FObjects, copy.FObjects);
        std::swap(FFormats, copy.FFormats);
        std::swap(FParas, copy.FParas);
        std::swap(FFormatIndex, copy.FFormatIndex);
        FDefault = o.FDefault;
        FLimit = o.FLimit;
        FAnchor = o.FAnchor;
        FCaret = o.FCaret;
        FModified = o.FModified;
        // The recorded steps hold positions in the text just replaced.
        EmptyUndo();
    }
    return *this;
}

TRichDocument::~TRichDocument() = default;

// Sets up the smallest valid document: one run at 0 and one paragraph at 0, which the lookups
// count on even when there is no text. The default format, the limits and the modified flag stay.
void TRichDocument::Clear() {
    const Integer oldParas = Integer(FParaStarts.size());
    FText.Clear();
    FFormats.clear();
    FFormatIndex.clear();
    FParas.clear();
    // The format tables must be empty by now, because the indices handed out here start again at
    // 0.
    FRuns.assign(1, TRun{0, Intern(FDefault)});
    FParaStarts.assign(1, 0);
    // The tables have been replaced, so a move still pending for the old entries must not reach
    // the new ones.
    FRunShift = FParaShift = 0;
    FParaFmts.assign(1, InternPara(TRichParaFormat()));
    FObjectPos.clear();
    FObjects.clear();
    FAnchor = FCaret = 0;
    EmptyUndo();
    if (OnParagraphsChanged) OnParagraphsChanged(0, oldParas, 1);
}

// Answers the index of the format, adding it when new. Entries are not removed while editing, so
// an index held by a run stays good until Clear or a load of another document.
Integer TRichDocument::Intern(const TRichCharFormat& f) {
    auto it = FFormatIndex.find(f);
    if (it != FFormatIndex.end()) return it->second;
    const Integer index = Integer(FFormats.size());
    FFormats.push_back(f);
    FFormatIndex.emplace(f, index);
    return index;
}

Integer TRichDocument::InternPara(const TRichParaFormat& f) {
    TRichParaFormat n = f;
    // The search compares normalized formats, so rule 5 with a spacing of 30 finds the entry
    // stored as rule 1.
    n.Normalize();
    // paragraph formats are few; the newest is the likeliest match
    for (std::size_t i = FParas.size(); i-- > 0;)
        if (FParas[i] == n) return Integer(i);
    FParas.push_back(n);
    return Integer(FParas.size() - 1);
}

// Text already there keeps its formats. Only an empty document takes the new default at once,
// through its single run.
void TRichDocument::SetDefaultFormat(const TRichCharFormat& f) {
    FDefault = f;
    if (FText.Empty()) {
        Settle();
        FRuns.assign(1, TRun{0, Intern(f)});
    }
}

// ---- reading

TTextWindow TRichDocument::TextWindow(Integer start, Integer end) const {
    // Both ends are clamped, the end never below the start, so a reversed range gives an empty
    // window.
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    // The start goes along so that the window is indexed by document position, as ShiftOnlyReplace
    // does.
    return {FText.View(start, end), start};
}

// Answers a copy that outlives later edits, and does not move the gap as TextWindow may.
String TRichDocument::GetTextRange(Integer start, Integer end) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    return FText.Substr(start, end - start);
}

// With paragraphs starting at 0, 4 and 9, positions 4 to 8 answer 1. It compares through
// ParagraphStart, not the raw table, which may have a move pending.
Integer TRichDocument::ParagraphOf(Integer pos) const {
    // the last paragraph starting at or before pos
    Integer lo = 0, hi = ParagraphCount();
    while (lo < hi) {
        const Integer mid = lo + (hi - lo) / 2;
        if (pos < ParagraphStart(mid)) hi = mid;
        else lo = mid + 1;
    }
    // The search ends on the first paragraph starting after pos, so the answer is the one before
    // it. Paragraph 0 starts at 0, so any pos from 0 up gives a valid index.
    return lo - 1;
}

// The position of the CR that closes the paragraph, not the one after it. The last paragraph has
// no CR and ends with the text.
Integer TRichDocument::ParagraphEnd(Integer index) const {
    if (index + 1 < ParagraphCount()) return ParagraphStart(index + 1) - 1;
    return Length();
}

const TRichParaFormat& TRichDocument::ParaFormat(Integer index) const {
    // The reference points into a vector that InternPara may grow, so copy the format before
    // interning another.
    return FParas[std::size_t(FParaFmts[std::size_t(index)])];
}

// The same search as in ParagraphOf, over the runs. The end of the text belongs to the last run,
// and a negative position to the first.
Integer TRichDocument::RunIndexAt(Integer pos) const {
    std::size_t lo = 0, hi = FRuns.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (pos < RunStart(mid)) hi = mid;
        else lo = mid + 1;
    }
    return std::max(0, Integer(lo) - 1);
}

const TRichCharFormat& TRichDocument::CharFormatAt(Integer pos) const {
    return FFormats[std::size_t(FRuns[std::size_t(RunIndexAt(pos))].Fmt)];
}

// Typed text goes on in the format of the character before it; at the start of the text it takes
// that of the first run.
const TRichCharFormat& TRichDocument::InsertFormatAt(Integer pos) const {
    if (pos > 0 && pos <= Length()) return CharFormatAt(pos - 1);
    return CharFormatAt(0);
}

// Answers the runs cut to the range, in order and covering it without holes. The format pointers
// lead into this document's table and must not be kept across Clear or a load.
std::vector<TRichDocument::TFormatRun> TRichDocument::Runs(Integer start, Integer end) const {
    std::vector<TFormatRun> out;
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    if (start == end) return out;
    for (std::size_t i = std::size_t(RunIndexAt(start)); i < FRuns.size() && RunStart(i) < end; ++i) {
        const Integer rEnd = i + 1 < FRuns.size() ? RunStart(i + 1) : Length();
        out.push_back({std::max(start, RunStart(i)), std::min(end, rEnd), &FFormats[std::size_t(FRuns[i].Fmt)]});
    }
    return out;
}

// FObjectPos is sorted and runs parallel to FObjects, so the place found in one is the index in
// the other.
const TRichObject* TRichDocument::ObjectAt(Integer pos) const {
    auto it = std::lower_bound(FObjectPos.begin(), FObjectPos.end(), pos);
    if (it == FObjectPos.end() || *it != pos) return nullptr;
    return &FObjects[std::size_t(it - FObjectPos.begin())];
}

Integer TRichDocument::ObjectsIn(Integer start, Integer end) const {
    // Two searches for the first object at or after a place; their distance counts those in
    // [start, end).
    return Integer(std::lower_bound(FObjectPos.begin(), FObjectPos.end(), end) -
                   std::lower_bound(FObjectPos.begin(), FObjectPos.end(), start));
}

// Copies a range with everything needed to put it back through RawReplace; undo and reformatting
// both rest on it.
TRichFragment TRichDocument::Fragment(Integer start, Integer end) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    TRichFragment f;
    f.Text = FText.Substr(start, end - start);
    for (const TFormatRun& r : Runs(start, end)) f.Runs.push_back({r.Start - start, *r.Format});
    const Integer p0 = ParagraphOf(start), p1 = ParagraphOf(end);
    // One format per CR in the range. For "ab\rcd" and the range 1 to 4 the text is "b\rc": one
    // entry for the first paragraph, and the second's format in LastPara.
    for (Integer p = p0; p < p1; ++p) f.ParaFormats.push_back(ParaFormat(p));
    f.LastPara = ParaFormat(p1);
    auto a = std::lower_bound(FObjectPos.begin(), FObjectPos.end(), start);
    auto b = std::lower_bound(FObjectPos.begin(), FObjectPos.end(), end);
    f.Objects.assign(FObjects.begin() + (a - FObjectPos.begin()), FObjects.begin() + (b - FObjectPos.begin()));
    // Empty text still carries a format, so that undoing the first text typed into an empty
    // document brings its old format back. DoReplace drops this run before it appends real ones.
    if (f.Text.empty()) f.Runs.push_back({0, InsertFormatAt(start)});
    return f;
}

// ---- building

void TRichDocument::AppendText(const Char* s, std::size_t count, const TRichCharFormat& format) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (s[i] != u'\r') continue;
        // Each piece between CRs has none itself, so this inner call goes straight to the part
        // below that appends.
        AppendText(s + from, i - from, format);
        // The closed paragraph keeps the format the last one already has.
        AppendParagraph(FParas[std::size_t(FParaFmts.back())], format);
        from = i + 1;
    }
    if (from > 0) {
        AppendText(s + from, count - from, format);
        return;
    }
    if (count == 0) return;
    // The entries added below hold true positions; a move left pending would later be added to
    // them as well.
    Settle();
    const TRun& last = FRuns.back();
    if (!(FFormats[std::size_t(last.Fmt)] == format)) {
        const Integer fmt = Intern(format);
        // An empty document already has its run at 0, so that run takes the format; pushing
        // another would put two runs at one place.
        if (FText.Empty()) FRuns.back().Fmt = fmt;
        else FRuns.push_back({Length(), fmt});
    }
    const Integer base = Length();
    FText.Append(s, count);
    for (std::size_t i = 0; i < count; ++i)
        if (s[i] == RichObjectChar) {
            // Each object character needs an entry in both tables, or the later ones would pair
            // with the wrong objects. The opaque object holds the place until AppendObject fills
            // it.
            FObjectPos.push_back(base + Integer(i));
            FObjects.push_back(TRichObject{TRichObject::okOpaque, {}, {}, {}});
        }
}

// Closes the last paragraph with a CR and opens a new one. The ended format goes to both;
// SetLastParaFormat can change the new one afterwards.
void TRichDocument::AppendParagraph(const TRichParaFormat& ended, const TRichCharFormat& format) {
    const Char cr = u'\r';
    Settle();
    const TRun& last = FRuns.back();
    if (!(FFormats[std::size_t(last.Fmt)] == format)) {
        const Integer fmt = Intern(format);
        if (FText.Empty()) FRuns.back().Fmt = fmt;
        else FRuns.push_back({Length(), fmt});
    }
    FText.Append(&cr, 1);
    // Interned before it is stored twice: the back entry is the paragraph being ended, the pushed
    // one its successor.
    const Integer fmt = InternPara(ended);
    FParaFmts.back() = fmt;
    FParaStarts.push_back(Length());
    FParaFmts.push_back(fmt);
}

void TRichDocument::AppendObject(TRichObject object, const TRichCharFormat& format) {
    const Char c = RichObjectChar;
    AppendText(&c, 1, format);
    // Replaces the placeholder that AppendText has just added for the object character.
    FObjects.back() = std::move(object);
}

void TRichDocument::SetLastParaFormat(const TRichParaFormat& f) { FParaFmts.back() = InternPara(f); }

// Sets what an empty document starts typing with, and unlike SetDefaultFormat leaves the default
// alone.
void TRichDocument::SetEmptyFormat(const TRichCharFormat& f) {
    if (!FText.Empty()) return;
    Settle();
    FRuns.assign(1, TRun{0, Intern(f)});
}

// Takes the address off the text from start on and leaves the link effect itself in place.
void TRichDocument::ClearLinkAddressFrom(Integer start) {
    if (start < 0 || start >= Length()) return;
    Settle();
    // Cuts the run that crosses start, so that the part before it keeps its address.
    SplitRunAt(start);
    const Integer first = RunIndexAt(start);
    for (std::size_t i = std::size_t(first); i < FRuns.size(); ++i) {
        if (FFormats[std::size_t(FRuns[i].Fmt)].Link.empty()) continue;
        // Works on a copy, because the interned entry may be shared by runs before start.
        TRichCharFormat f = FFormats[std::size_t(FRuns[i].Fmt)];
        f.Link.clear();
        FRuns[i].Fmt = Intern(f);
    }
    // Runs that differed only in their address are now equal neighbours.
    MergeRuns(first, Integer(FRuns.size()) - 1);
}

// ---- the one primitive edit

void TRichDocument::SplitRunAt(Integer pos) {
    // A run at the end of the text would be empty, and one at 0 always exists.
    if (pos <= 0 || pos >= Length()) return;
    const Integer i = RunIndexAt(pos);
    if (FRuns[std::size_t(i)].Start == pos) return;
    FRuns.insert(FRuns.begin() + i + 1, TRun{pos, FRuns[std::size_t(i)].Fmt});
}

// Joins equal neighbours among runs from to to, each compared with the one before it, so from is
// at least 1.
void TRichDocument::MergeRuns(Integer from, Integer to) {
    from = std::max(from, 1);
    to = std::min(to, Integer(FRuns.size()) - 1);
    // Goes downwards so that an erased run does not shift the ones still to be compared.
    for (Integer i = to; i >= from; --i)
        if (FRuns[std::size_t(i)].Fmt == FRuns[std::size_t(i - 1)].Fmt) FRuns.erase(FRuns.begin() + i);
}

namespace {

// Adds Delta to the entries of a table from index At on, given the move
// already pending from index From: only the entries between the two places
// are written.
template <class Table, class StartOf>
void ShiftTail(Table& table, std::size_t& from, Integer& pending, std::size_t at, Integer delta, StartOf startOf) {
    // Nothing is pending, so the move is only noted and no entry is written. Repeated typing at
    // one place stays this cheap, since then at equals from.
    if (pending == 0) {
        from = at;
        pending = delta;
        return;
    }
    // When at lies later, the entries between need the old move written out; otherwise they need
    // just the new one. With +1 pending from 3 and +1 more at 5, entries 3 and 4 gain 1 and the
    // rest have +2 pending from 5.
    const std::size_t n = table.size();
    if (at > from)
        for (std::size_t j = from; j < std::min(at, n); ++j) startOf(table[j]) += pending;
    else
        for (std::size_t j = at; j < std::min(from, n); ++j) startOf(table[j]) += delta;
    from = std::max(from, at);
    pending += delta;
}

} // namespace

// Writes the pending moves into the tables. It must run before entries are added or removed, since
// the moves are kept by index and would then cover the wrong ones.
void TRichDocument::Settle() {
    if (FRunShift)
        for (std::size_t j = FRunShiftFrom; j < FRuns.size(); ++j) FRuns[j].Start += FRunShift;
    if (FParaShift)
        for (std::size_t j = FParaShiftFrom; j < FParaStarts.size(); ++j) FParaStarts[j] += FParaShift;
    FRunShift = FParaShift = 0;
}

// Typing or deleting inside one paragraph and one format, the commonest
// edit, changes no run and no paragraph: only the places after it move.
// Answers false, changing nothing, for any other edit.
Boolean TRichDocument::ShiftOnlyReplace(Integer start, Integer end, const TRichFragment& f) {
    const Integer removed = end - start;
    const Integer inserted = Integer(f.Text.size());
    // Goes on only for a pure insertion or a pure deletion, with at most one format.
    if ((removed > 0) == (inserted > 0) || f.Runs.size() > 1) return false;
    const Integer k = RunIndexAt(start);
    const TRun& run = FRuns[std::size_t(k)];
    const Integer runStart = RunStart(std::size_t(k));
    // the first run that moves
    std::size_t moveFrom = std::size_t(k) + 1;
    if (inserted > 0) {
        for (Char c : f.Text)
            if (c == u'\r' || c == RichObjectChar) return false;
        const Integer fmt = f.Runs.empty() ? run.Fmt : Intern(f.Runs.front().Format);
        if (fmt != run.Fmt) {
            // at the start of a run, taking the format of the one before
            if (runStart != start || k == 0 || fmt != FRuns[std::size_t(k - 1)].Fmt) return false;
            moveFrom = std::size_t(k);
        }
    } else {
        // The deletion must stay within the run and leave at least one character of it, or a run
        // would have to be removed.
        const Integer next = std::size_t(k) + 1 < FRuns.size() ? RunStart(std::size_t(k) + 1) : Length();
        if (end > next || (runStart == start && end == next)) return false; // a run would go
        const TTextWindow text = TextWindow(start, end);
        for (Integer i = start; i < end; ++i)
            if (text[i] == u'\r' || text[i] == RichObjectChar) return false;
    }
    const Integer delta = inserted - removed;
    // This paragraph keeps its start; only those after it move.
    const Integer p = ParagraphOf(start);
    ShiftTail(FParaStarts, FParaShiftFrom, FParaShift, std::size_t(p) + 1, delta,
              [](Integer& v) -> Integer& { return v; });
    ShiftTail(FRuns, FRunShiftFrom, FRunShift, moveFrom, delta, [](TRun& r) -> Integer& { return r.Start; });
    // Object positions have no pending move and are written at once. None lies inside a deleted
    // range, as that was ruled out above.
    for (auto it = std::lower_bound(FObjectPos.begin(), FObjectPos.end(), start); it != FObjectPos.end(); ++it)
        *it += delta;
    // The text changes after the tables, whose lookups above use the old length.
    FText.Replace(start, removed, f.Text);
    if (OnParagraphsChanged) OnParagraphsChanged(p, 1, 1);
    return true;
}

// Replaces [start, end) in text, runs, paragraphs and objects together. It does no clamping,
// protection check, limit or undo, which are its callers' work, and it ignores the fragment's
// LastPara.
void TRichDocument::RawReplace(Integer start, Integer end, const TRichFragment& f) {
    if (ShiftOnlyReplace(start, end, f)) return;
    Settle();
    const Integer removed = end - start;
    const Integer inserted = Integer(f.Text.size());
    const Integer delta = inserted - removed;
    // Read before the runs are cut; it serves when the fragment brings no format of its own.
    const Integer keepFmt = FRuns[std::size_t(RunIndexAt(start))].Fmt;

    // paragraphs: the CRs removed take their formats with them, the
    // paragraph holding End keeps its own
    const Integer p0 = ParagraphOf(start), p1 = ParagraphOf(end);
    std::vector<Integer> newFmts;
    std::vector<Integer> newStarts;
    std::size_t crIndex = 0;
    for (Integer k = 0; k < inserted; ++k) {
        if (f.Text[std::size_t(k)] != u'\r') continue;
        newStarts.push_back(start + k + 1);
        // A CR without a format in the fragment takes that of the paragraph holding end, read
        // before the table is changed below.
        newFmts.push_back(InternPara(crIndex < f.ParaFormats.size() ? f.ParaFormats[crIndex]
                                                                     : ParaFormat(p1)));
        ++crIndex;
    }
    // Deleting from paragraph 0 into paragraph 2 drops the formats of 0 and 1, so the joined
    // paragraph has the format of 2.
    FParaFmts.erase(FParaFmts.begin() + p0, FParaFmts.begin() + p1);
    FParaFmts.insert(FParaFmts.begin() + p0, newFmts.begin(), newFmts.end());
    // The starts lose the other end of the span: the joined paragraph begins where p0 did, so p0's
    // start stays and those up to p1 go.
    FParaStarts.erase(FParaStarts.begin() + p0 + 1, FParaStarts.begin() + p1 + 1);
    for (std::size_t j = std::size_t(p0 + 1); j < FParaStarts.size(); ++j) FParaStarts[j] += delta;
    // Inserted after the shift, because the new starts are already final positions.
    FParaStarts.insert(FParaStarts.begin() + p0 + 1, newStarts.begin(), newStarts.end());

    // runs: cut at both ends, drop the inner ones, shift, put the new ones in
    SplitRunAt(start);
    // Both cuts must come before the text changes, since SplitRunAt checks against the old length.
    SplitRunAt(end);
    auto first = std::lower_bound(FRuns.begin(), FRuns.end(), start,
                                  [](const TRun& r, Integer p) { return r.Start < p; });
    auto last = std::lower_bound(first, FRuns.end(), end, [](const TRun& r, Integer p) { return r.Start < p; });
    const Integer at = Integer(first - FRuns.begin());
    FRuns.erase(first, last);
    for (std::size_t j = std::size_t(at); j < FRuns.size(); ++j) FRuns[j].Start += delta;
    std::vector<TRun> ins;
    if (inserted > 0) {
        // Takes runs in rising order that start inside the text. DoReplace may shorten the text
        // without shortening Runs, so runs past its end are dropped here.
        for (const TRichFragment::TRun& r : f.Runs)
            if (r.Start < inserted && (ins.empty() || r.Start > ins.back().Start - start))
                ins.push_back({start + std::max(0, r.Start), Intern(r.Format)});
        // The inserted text needs a run at its very start, or its first characters would fall into
        // the run before it.
        if (ins.empty() || ins.front().Start != start)
            ins.insert(ins.begin(), TRun{start, f.Runs.empty() ? keepFmt : Intern(f.Runs.front().Format)});
    }
    FRuns.insert(FRuns.begin() + at, ins.begin(), ins.end());

    // objects
    auto oa = std::lower_bound(FObjectPos.begin(), FObjectPos.end(), start);
    auto ob = std::lower_bound(oa, FObjectPos.end(), end);
    const auto oat = oa - FObjectPos.begin();
    FObjects.erase(FObjects.begin() + oat, FObjects.begin() + (ob - FObjectPos.begin()));
    FObjectPos.erase(oa, ob);
    for (std::size_t j = std::size_t(oat); j < FObjectPos.size(); ++j) FObjectPos[j] += delta;
    std::vector<Integer> newPos;
    std::vector<TRichObject> newObjects;
    std::size_t objIndex = 0;
    for (Integer k = 0; k < inserted; ++k) {
        if (f.Text[std::size_t(k)] != RichObjectChar) continue;
        newPos.push_back(start + k);
        // A fragment with fewer objects than object characters gets opaque ones, keeping the two
        // tables equally long.
        newObjects.push_back(objIndex < f.Objects.size() ? f.Objects[objIndex]
                                                         : TRichObject{TRichObject::okOpaque, {}, {}, {}});
        ++objIndex;
    }
    FObjectPos.insert(FObjectPos.begin() + oat, newPos.begin(), newPos.end());
    FObjects.insert(FObjects.begin() + oat, newObjects.begin(), newObjects.end());

    FText.Replace(start, removed, f.Text);

    while (FRuns.size() > 1 && FRuns.back().Start >= Length()) FRuns.pop_back();
    // All the text was removed. The document must still have one run, and it keeps the fragment's
    // format or that of the first character deleted.
    if (FRuns.empty()) FRuns.push_back({0, f.Runs.empty() ? keepFmt : Intern(f.Runs.front().Format)});
    FRuns.front().Start = 0;
    // Equal formats can meet only around the new runs, so the rest of the table is not looked at.
    MergeRuns(at - 1, at + Integer(ins.size()) + 1);
    // Called when all tables and the text agree again, so the handler may read the document.
    // Pasting two CRs into one paragraph reports one old paragraph and three new.
    if (OnParagraphsChanged) OnParagraphsChanged(p0, p1 - p0 + 1, Integer(newStarts.size()) + 1);
}

// ---- edits

Boolean TRichDocument::TouchesProtected(Integer start, Integer end) const {
    // A range is touched when any run in it is protected. An empty range counts only between two
    // protected characters, so typing at the edge of protected text is let through.
    if (start < end) {
        for (const TFormatRun& r : Runs(start, end))
            if (r.Format->Effects & CFE_PROTECTED) return true;
        return false;
    }
    if (start <= 0 || start >= Length()) return false;
    return (CharFormatAt(start - 1).Effects & CFE_PROTECTED) && (CharFormatAt(start).Effects & CFE_PROTECTED);
}

// Loading passes freely. Otherwise protected text is changed only if the handler agrees, and
// without a handler the answer is no.
Boolean TRichDocument::Allowed(Integer start, Integer end, TEditSource source) {
    if (source == esLoad || !TouchesProtected(start, end)) return true;
    return OnProtected ? OnProtected(start, end) : false;
}

void TRichDocument::Record(std::unique_ptr<TStep> step) {
    // The undone steps describe a text that this new edit leaves behind, so they cannot be redone.
    FRedo.clear();
    FUndo.push_back(std::move(step));
    // Drops the oldest step. With a limit of 0 that is the one just added, so nothing is kept.
    if (Integer(FUndo.size()) > FUndoLimit) FUndo.erase(FUndo.begin());
}

Boolean TRichDocument::Replace(Integer start, Integer end, const TRichFragment& in, TEditSource source,
                               Boolean* truncated) {
    if (truncated) *truncated = false;
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    if (!Allowed(start, end, source)) return false;
    return DoReplace(start, end, in, source, truncated);
}

// The part of Replace after the checks: start and end must already be clamped and the edit
// allowed. SetCharFormat calls it directly because it makes its own check.
Boolean TRichDocument::DoReplace(Integer start, Integer end, const TRichFragment& in, TEditSource source,
                                 Boolean* truncated) {
    const TRichFragment* f = &in;
    TRichFragment cut;
    // The room counts what the edit removes: with a limit of 10 and 9 characters, replacing 2
    // leaves room for 3. It is 0 when the text already exceeds the limit.
    const Integer room = std::max(0, FLimit - (Length() - (end - start)));
    if (Integer(in.Text.size()) > room) {
        if (truncated) *truncated = true;
        cut = in;
        Integer n = room;
        // never split a surrogate pair
        if (n > 0 && n < Integer(cut.Text.size()) && (cut.Text[std::size_t(n)] & 0xFC00) == 0xDC00) --n;
        cut.Text.resize(std::size_t(n));
        // The formats and objects belonging to the text cut off go too; the minimum keeps a
        // fragment that had fewer from growing.
        cut.ParaFormats.resize(std::min(cut.ParaFormats.size(),
                                        std::size_t(std::count(cut.Text.begin(), cut.Text.end(), u'\r'))));
        cut.Objects.resize(std::min(cut.Objects.size(), std::size_t(std::count(cut.Text.begin(), cut.Text.end(),
                                                                                RichObjectChar))));
        f = &cut;
    }
    if (f->Text.empty() && start == end) return false;
    if (source == esUser) {
        TStep* last = FUndo.empty() ? nullptr : FUndo.back().get();
        // typing goes on where the last typing stopped; what it types over
        // (overwriting, never a paragraph mark) joins what that step keeps
        const Boolean plain = ParagraphOf(start) == ParagraphOf(end);
        // Typing "a" at 5 and then "b" at 6 makes one step, from 5 with length 2, which a single
        // Undo removes. Any undone step waiting for redo, or an edit at another place, starts a
        // new one.
        const Boolean merge = FTypingOpen && plain && last && last->Typing && last->Kind == TStep::skText &&
                              last->Start + last->Len == start && FRedo.empty();
        if (merge) {
            if (end > start) {
                const TRichFragment over = Fragment(start, end);
                TRichFragment& saved = last->Saved;
                // Taken before the text grows, since the runs added below are offset by it.
                const Integer at = Integer(saved.Text.size());
                // An empty Saved holds one run at 0 that only carries a format; the first real run
                // takes its place.
                if (saved.Text.empty()) saved.Runs.clear();
                saved.Text += over.Text;
                for (const TRichFragment::TRun& r : over.Runs) saved.Runs.push_back({at + r.Start, r.Format});
                saved.Objects.insert(saved.Objects.end(), over.Objects.begin(), over.Objects.end());
            }
            last->Len += Integer(f->Text.size());
        } else {
            auto step = std::make_unique<TStep>();
            step->Start = start;
            step->Len = Integer(f->Text.size());
            // Must be taken before RawReplace, while the old text is still there.
            step->Saved = Fragment(start, end);
            step->Typing = FTypingOpen && plain;
            Record(std::move(step));
        }
        FModified = true;
    }
    RawReplace(start, end, *f);
    // The selection collapses to just after the inserted text; callers that want to keep it save
    // it first.
    FAnchor = FCaret = start + Integer(f->Text.size());
    return true;
}

Boolean TRichDocument::ReplaceText(Integer start, Integer end, const String& s, TEditSource source,
                                   Boolean* truncated) {
    // Clamped here as well as in Replace, because the format lookups below need a valid position.
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    return Replace(start, end, TRichFragment::FromText(s, InsertFormatAt(start), ParaFormat(ParagraphOf(start))),
                   source, truncated);
}

void TRichDocument::Load(const TRichFragment& f) {
    RawReplace(0, Length(), f);
    // RawReplace leaves the format of the last paragraph alone, so it is set here.
    FParaFmts.back() = InternPara(f.LastPara);
    FAnchor = FCaret = 0;
    FModified = false;
    EmptyUndo();
}

void TRichDocument::Load(TRichDocument&& doc) {
    // Counted before the tables are moved, for the notice at the end.
    const Integer oldParas = ParagraphCount();
    const Integer limit = FLimit, undoLimit = FUndoLimit;
    TRichCharFormat def = FDefault;
    TProtectedQuery query = std::move(OnProtected);
    doc.Settle();
    // Clears this document's own pending moves, which would otherwise be applied to the tables
    // taken over.
    Settle();
    FText = std::move(doc.FText);
    FRuns = std::move(doc.FRuns);
    FParaStarts = std::move(doc.FParaStarts);
    FParaFmts = std::move(doc.FParaFmts);
    FObjectPos = std::move(doc.FObjectPos);
    FObjects = std::move(doc.FObjects);
    FFormats = std::move(doc.FFormats);
    FParas = std::move(doc.FParas);
    FFormatIndex = std::move(doc.FFormatIndex);
    // The moved-from tables lack the one run and one paragraph each document needs; Clear restores
    // them.
    doc.Clear();
    FDefault = def;
    FLimit = limit;
    FUndoLimit = undoLimit;
    OnProtected = std::move(query);
    FAnchor = FCaret = 0;
    FModified = false;
    EmptyUndo();
    if (OnParagraphsChanged) OnParagraphsChanged(0, oldParas, ParagraphCount());
}

// Reformats a copy of the range and puts it back as a text replacement, so undo needs no step of
// its own kind. An empty range answers false.
Boolean TRichDocument::SetCharFormat(Integer start, Integer end, DWORD mask, const TRichCharFormat& f,
                                     TEditSource source) {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    if (start == end) return false;
    TRichFragment frag = Fragment(start, end);
    Boolean changed = false;
    for (TRichFragment::TRun& r : frag.Runs) {
        TRichCharFormat before = r.Format;
        ApplyCharFormat(r.Format, mask, f);
        changed = changed || !(before == r.Format);
    }
    // No change leaves no undo step and needs no leave, even on protected text.
    if (!changed) return true;
    // adding protection never needs leave; anything else on protected text does
    const Boolean onlyProtects = mask == CFM_PROTECTED && (f.Effects & CFE_PROTECTED);
    if (!onlyProtects && !Allowed(start, end, source)) return false;
    const Integer anchor = FAnchor, caret = FCaret;
    const Boolean typing = FTypingOpen;
    // Keeps this step from joining the typing before it, and typing after it from joining this
    // step.
    FTypingOpen = false;
    DoReplace(start, end, frag, source, nullptr);
    FTypingOpen = typing;
    // The text keeps its length, so the old selection still fits.
    FAnchor = anchor;
    FCaret = caret;
    return true;
}

DWORD TRichDocument::GetCharFormat(Integer start, Integer end, DWORD mask, TRichCharFormat& f) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    if (start == end) {
        f = InsertFormatAt(start);
        return mask;
    }
    const std::vector<TFormatRun> runs = Runs(start, end);
    f = *runs.front().Format;
    // Comparing each run with the first is enough: what equals the first is equal throughout. The
    // loop stops once no member is left.
    for (std::size_t i = 1; i < runs.size() && mask; ++i) mask = AgreeingCharFormat(f, *runs[i].Format, mask);
    return mask;
}

namespace {
// The paragraphs a range touches: a range that ends just after a CR does not
// reach into the paragraph that follows.
void ParaSpan(const TRichDocument& d, Integer start, Integer end, Integer& p0, Integer& p1) {
    // For "ab\rcd" and the range 0 to 3, the end lies at the start of paragraph 1, so only
    // paragraph 0 is touched.
    p0 = d.ParagraphOf(start);
    p1 = d.ParagraphOf(end);
    if (end > start && p1 > p0 && d.ParagraphStart(p1) == end) --p1;
}
} // namespace

Boolean TRichDocument::SetParaFormat(Integer start, Integer end, DWORD mask, const TRichParaFormat& f,
                                     TEditSource source) {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    Integer p0 = 0, p1 = 0;
    ParaSpan(*this, start, end, p0, p1);
    // Both lists are made in full before anything is stored, so a refusal below leaves the
    // document untouched.
    std::vector<TRichParaFormat> before, after;
    Boolean changed = false;
    for (Integer p = p0; p <= p1; ++p) {
        before.push_back(ParaFormat(p));
        TRichParaFormat n = before.back();
        ApplyParaFormat(n, mask, f);
        changed = changed || !(n == before.back());
        after.push_back(n);
    }
    if (!changed) return true;
    // Only a user's change is checked and recorded.
    if (source == esUser) {
        // a paragraph's format is protected when its text is
        const Integer ps = ParagraphStart(p0), pe = ParagraphEnd(p1);
        // Asks about the text of the whole paragraphs, not just the selected part.
        if (!Allowed(ps, std::max(pe, ps), source)) return false;
        auto step = std::make_unique<TStep>();
        step->Kind = TStep::skPara;
        step->First = p0;
        step->Paras = std::move(before);
        Record(std::move(step));
        FModified = true;
    }
    // Text and paragraph starts do not change; each paragraph just points to another interned
    // format.
    for (Integer p = p0; p <= p1; ++p) FParaFmts[std::size_t(p)] = InternPara(after[std::size_t(p - p0)]);
    if (OnParagraphsChanged) OnParagraphsChanged(p0, p1 - p0 + 1, p1 - p0 + 1);
    return true;
}

DWORD TRichDocument::GetParaFormat(Integer start, Integer end, DWORD mask, TRichParaFormat& f) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    Integer p0 = 0, p1 = 0;
    ParaSpan(*this, start, end, p0, p1);
    f = ParaFormat(p0);
    for (Integer p = p0 + 1; p <= p1 && mask; ++p) mask = AgreeingParaFormat(f, ParaFormat(p), mask);
    return mask;
}

// ---- selection

void TRichDocument::SetSel(Integer anchor, Integer caret) {
    // The caret may lie before the anchor; the two are clamped separately and not put in order.
    FAnchor = std::clamp(anchor, 0, Length());
    FCaret = std::clamp(caret, 0, Length());
}

void TRichDocument::ClampSel() { SetSel(FAnchor, FCaret); }

// ---- undo

Boolean TRichDocument::Apply(TStep& s) {
    if (s.Kind == TStep::skText) {
        TRichFragment now = Fragment(s.Start, s.Start + s.Len);
        RawReplace(s.Start, s.Start + s.Len, s.Saved);
        // Set while Saved still holds the text just put in, since the next line replaces it.
        s.Len = Integer(s.Saved.Text.size());
        s.Saved = std::move(now);
        FAnchor = s.Start;
        FCaret = s.Start + s.Len;
    } else {
        for (std::size_t i = 0; i < s.Paras.size(); ++i) {
            const std::size_t p = std::size_t(s.First) + i;
            if (p >= FParaFmts.size()) break;
            // A copy, because InternPara may grow the table that ParaFormat refers into.
            TRichParaFormat now = ParaFormat(Integer(p));
            FParaFmts[p] = InternPara(s.Paras[i]);
            s.Paras[i] = now;
            if (OnParagraphsChanged) OnParagraphsChanged(Integer(p), 1, 1);
        }
        ClampSel();
    }
    // A replayed step takes no more typing.
    s.Typing = false;
    FModified = true;
    return true;
}

Boolean TRichDocument::Undo() {
    if (FUndo.empty()) return false;
    std::unique_ptr<TStep> s = std::move(FUndo.back());
    FUndo.pop_back();
    Apply(*s);
    // Moved across directly, not through Record, which would clear the redo list.
    FRedo.push_back(std::move(s));
    FTypingOpen = false;
    return true;
}

Boolean TRichDocument::Redo() {
    if (FRedo.empty()) return false;
    std::unique_ptr<TStep> s = std::move(FRedo.back());
    FRedo.pop_back();
    Apply(*s);
    FUndo.push_back(std::move(s));
    FTypingOpen = false;
    return true;
}

void TRichDocument::EmptyUndo() {
    FUndo.clear();
    FRedo.clear();
    FTypingOpen = false;
}

// A negative limit counts as 0, which turns undo off and drops the redo steps too.
void TRichDocument::SetUndoLimit(Integer v) {
    FUndoLimit = std::max(0, v);
    while (Integer(FUndo.size()) > FUndoLimit) FUndo.erase(FUndo.begin());
    if (FUndoLimit == 0) FRedo.clear();
}

// ---- comparing and measuring

bool TRichDocument::SameContent(const TRichDocument& o) const {
    // The cheap comparisons come first, and equal paragraph counts make the loop below valid for
    // both documents.
    if (FText != o.FText || ParagraphCount() != o.ParagraphCount() || FObjects != o.FObjects) return false;
    for (Integer p = 0; p < ParagraphCount(); ++p)
        if (!(ParaFormat(p) == o.ParaFormat(p))) return false;
    // run boundaries may fall differently where neighbours share a format
    Integer pos = 0;
    while (pos < Length()) {
        const Integer a = RunIndexAt(pos), b = o.RunIndexAt(pos);
        // Compared by value, as each document numbers its formats in its own order.
        if (!(FFormats[std::size_t(FRuns[std::size_t(a)].Fmt)] == o.FFormats[std::size_t(o.FRuns[std::size_t(b)].Fmt)]))
            return false;
        const Integer ea = std::size_t(a + 1) < FRuns.size() ? RunStart(std::size_t(a + 1)) : Length();
        const Integer eb = std::size_t(b + 1) < o.FRuns.size() ? o.RunStart(std::size_t(b + 1)) : Length();
        // Goes to the nearer of the two run ends: runs at 0 and 5 against runs at 0 and 3 are
        // compared at 0, 3 and 5.
        pos = std::min(ea, eb);
    }
    return true;
}

// An estimate from the capacities of the tables; the undo and redo steps are not counted.
std::size_t TRichDocument::MemoryUsed() const {
    std::size_t n = FText.Capacity() * sizeof(Char) + FRuns.capacity() * sizeof(TRun) +
                    FParaStarts.capacity() * sizeof(Integer) + FParaFmts.capacity() * sizeof(Integer) +
                    FObjectPos.capacity() * sizeof(Integer) + FObjects.capacity() * sizeof(TRichObject) +
                    FParas.capacity() * sizeof(TRichParaFormat);
    for (const TRichObject& o : FObjects) n += o.Header.capacity() + o.Data.capacity() + o.Raw.capacity();
    // each format is held twice (the table and the index's key), plus a node
    for (const TRichCharFormat& f : FFormats)
        n += 2 * (sizeof(TRichCharFormat) + (f.Face.capacity() + f.Link.capacity()) * sizeof(Char)) + 4 * sizeof(void*);
    return n;
}

// ---- numbering

namespace {
// Takes the largest value that fits, again and again. Pairs such as "cm" stand in the table, so
// 1994 gives "m", "cm", "xc", "iv" with no special case.
String Roman(Integer n, bool upper) {
    static const struct {
        Integer V;
        const char16_t* S;
    } table[] = {{1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
                 {40, u"xl"}, {10, u"x"}, {9, u"ix"}, {5, u"v"}, {4, u"iv"}, {1, u"i"}};
    String s;
    // Numbers past 3999 all show as 3999.
    n = std::clamp(n, 1, 3999);
    for (const auto& t : table)
        while (n >= t.V) {
            s += t.S;
            n -= t.V;
        }
    if (upper)
        for (Char& c : s) c = Char(c - 32);
    return s;
}

// Counts a to z, then aa, ab and so on, with no letter for zero. 28 becomes 27, giving "b" and
// leaving 1, which becomes 0 and gives "a": "ab".
String Letters(Integer n, bool upper) {
    String s;
    n = std::max(n, 1);
    while (n > 0) {
        --n;
        s.insert(s.begin(), Char((upper ? u'A' : u'a') + n % 26));
        n /= 26;
    }
    return s;
}
} // namespace

// Works the number out from the paragraphs before it on each call; nothing is stored, so edits
// need no renumbering, but the cost grows with the length of the list.
String NumberingText(const TRichDocument& Doc, Integer Para) {
    const TRichParaFormat& pf = Doc.ParaFormat(Para);
    if (!pf.Numbering) return String();
    if (pf.Numbering == PFN_BULLET) return String(1, Char(0x2022));
    // the number counts the numbered paragraphs of the same kind just before
    Integer before = 0;
    for (Integer p = Para - 1; p >= 0 && Doc.ParaFormat(p).Numbering == pf.Numbering; --p) ++before;
    // Counts on from this paragraph's own start value: a start of 3 with two such paragraphs
    // before it gives 5. A start below 1 counts as 1.
    const Integer n = std::max<Integer>(pf.NumberingStart, 1) + before;
    String s;
    switch (pf.Numbering) {
    // a character sequence starts at the character NumberingStart holds
    case PFN_CHARSEQUENCE: s.assign(1, Char((pf.NumberingStart + before) & 0xFFFF)); break;
    case PFN_LCLETTER: s = Letters(n, false); break;
    case PFN_UCLETTER: s = Letters(n, true); break;
    case PFN_LCROMAN: s = Roman(n, false); break;
    case PFN_UCROMAN: s = Roman(n, true); break;
    // The remaining numbering kinds are written as decimal digits.
    default: {
        const std::string d = std::to_string(n);
        s.assign(d.begin(), d.end());
    }
    }
    // the style's punctuation: ")" , "(" ")", "." or nothing
    switch (pf.NumberingStyle & 0x0F00) {
    case 0x0100: return u"(" + s + u")";
    case 0x0200: return s + u".";
    case 0x0300: return s;
    default: return s + u")";
    }
}

} // namespace velmora
