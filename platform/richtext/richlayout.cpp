/*
 * Breaks the paragraphs of a document into lines, answers where a character sits and which
 * character a point hits, and draws lines on a device context. Edits and changed settings only
 * mark paragraphs as dirty; the queries about lines go through Ensure, which lays out the dirty
 * ones with LayOut and then sums the paragraph tops and first line numbers. Painting and hit
 * testing both take their x values from Positions, so the caret and the glyphs agree. Lines,
 * measured advances, width counts and fonts are shared caches, and whatever replaces a paragraph's
 * lines must first take them out of the counts.
 */
#include "platform/richtext/richlayout.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/richtext/richedit_messages.h"

#include <algorithm>

namespace velmora {

namespace {
// At 96 dpi without zoom this grid is 720 * 96 / 1440 = 48 pixels wide.
constexpr Integer kDefaultTab = 720; // twips
// characters measured past a line's break, so that the advances it is
// decided on are those of its characters in their context (kerning and
// shaping look at the neighbours)
constexpr Integer kBreakContext = 8;
// advances kept for measured lines before they are dropped all at once
constexpr std::size_t kMaxShapedChars = std::size_t(1) << 20;

// The product is formed in 64 bits before the division, which drops the fraction toward zero. A
// zero divisor returns the value unscaled.
Integer Scale(Int64 v, Int64 num, Int64 den) { return den ? Integer(v * num / den) : Integer(v); }
} // namespace

// The first line's indent in twips: a numbered paragraph's text starts after
// its number, at the hanging indent (or the numbering tab without one).
static Integer FirstLineIndent(const TRichParaFormat& pf) {
    if (!pf.Numbering) return pf.StartIndent;
    // With no hanging indent the number still gets at least 360 twips, so the text cannot start on
    // top of the indent where the number is drawn.
    return pf.StartIndent + (pf.Offset > 0 ? pf.Offset : std::max<Integer>(pf.NumberingTab, 360));
}

TRichLayout::TRichLayout(TRichDocument& Doc, HDC Dc, Boolean Listen) : FDoc(Doc), FListen(Listen) {
    // A private memory context: measuring selects fonts into it freely and never has to restore
    // the caller's state.
    FDc = CreateCompatibleDC(Dc);
    FDpi = std::max(GetDeviceCaps(FDc, LOGPIXELSY), 1);
    InvalidateAll();
    // The callback captures this, so the destructor has to clear it, and a listening layout must
    // be destroyed before its document.
    if (FListen) FDoc.OnParagraphsChanged = [this](Integer f, Integer r, Integer a) { Changed(f, r, a); };
}

TRichLayout::~TRichLayout() {
    if (FListen) FDoc.OnParagraphsChanged = nullptr;
    // The context goes first because a font still selected into a context cannot be deleted.
    DeleteDC(FDc);
    for (auto& f : FFonts) DeleteObject(ToGdiObj(f.second));
}

void TRichLayout::SetWidth(Integer Pixels) {
    Pixels = std::max(Pixels, 0);
    if (Pixels == FWidth) return;
    FWidth = Pixels;
    InvalidateAll();
}

void TRichLayout::SetZoom(DWORD Num, DWORD Den) {
    if (!Num || !Den) Num = Den = 1;
    if (Num == FZoomNum && Den == FZoomDen) return;
    FZoomNum = Num;
    FZoomDen = Den;
    for (auto& f : FFonts) DeleteObject(ToGdiObj(f.second));
    // The cache key holds the size before zooming, so fonts made at the old zoom would otherwise
    // be found again and used at the wrong size.
    FFonts.clear();
    InvalidateAll();
}

// Measures nothing itself: it leaves one invalid entry per paragraph and marks the whole range
// dirty, and the next Ensure does the work. The width counts and the advance total restart at zero
// together with the entries they describe.
void TRichLayout::InvalidateAll() {
    FWidths.clear();
    FRecheck.clear();
    FShapedChars = 0;
    FParas.assign(std::size_t(FDoc.ParagraphCount()), TParaLines());
    FDirtyFrom = 0;
    FDirtyTo = Integer(FParas.size());
    FTopsFrom = 0;
}

// There are 1440 twips to the inch. At 96 dpi and zoom 3/2, 720 twips give 720 * 96 * 3 / (1440 *
// 2) = 72 pixels.
Integer TRichLayout::Px(Integer Twips) const { return Scale(Int64(Twips) * FDpi * FZoomNum, 1, 1440ll * FZoomDen); }

// Brings the per-paragraph entries in step with an edit that replaced Removed paragraphs at First
// by Added new ones. No text is measured here, so several edits in a row cost one layout at the
// next query.
void TRichLayout::Changed(Integer First, Integer Removed, Integer Added) {
    First = std::clamp<Integer>(First, 0, Integer(FParas.size()));
    Removed = std::clamp<Integer>(Removed, 0, Integer(FParas.size()) - First);
    // Has to run while the old entries are intact, since their widths and advances are what gets
    // subtracted.
    for (Integer p = First; p < First + Removed; ++p) Forget(FParas[std::size_t(p)]);
    Added = std::max(Added, 0);
    // the paragraphs replaced one for one are reset in place; only a
    // difference in number moves the ones after them
    const Integer same = std::min(Removed, Added);
    for (Integer p = First; p < First + same; ++p) {
        TParaLines& para = FParas[std::size_t(p)];
        // Only a valid entry has a height and line count worth comparing later. Without them the
        // tops are summed again from this paragraph on.
        if (para.Valid && Removed == Added) FRecheck.push_back({p, para.Height, para.Lines.size()});
        else FTopsFrom = std::min(FTopsFrom, p);
        para = TParaLines();
    }
    if (Removed > same) FParas.erase(FParas.begin() + First + same, FParas.begin() + First + Removed);
    if (Added > same) FParas.insert(FParas.begin() + First + same, std::size_t(Added - same), TParaLines());
    if (FDirtyTo > FDirtyFrom) {
        // The dirty range stays one span covering old and new changes. With [2, 6) dirty,
        // replacing one paragraph at 3 by three gives [2, 8). Valid paragraphs caught inside the
        // span cost nothing, as Ensure skips them.
        if (FDirtyTo > First + Removed) FDirtyTo += Added - Removed;
        else FDirtyTo = std::max(FDirtyTo, First + Added);
        FDirtyFrom = std::min(FDirtyFrom, First);
    } else {
        FDirtyFrom = First;
        FDirtyTo = First + Added;
    }
    if (Removed != Added) {
        // the paragraphs after First move: their tops are summed again
        FTopsFrom = std::min(FTopsFrom, First);
        // These entries carry paragraph numbers from before the move, and the tops from First on
        // are summed anyway.
        std::erase_if(FRecheck, [First](const TRecheck& r) { return r.Para >= First; });
    }
    // a document rebuilt some other way: start again rather than misplace lines
    if (Integer(FParas.size()) != FDoc.ParagraphCount()) InvalidateAll();
}

// Takes a paragraph out of the shared totals but leaves the entry itself alone; the caller resets
// or erases it next. Only valid paragraphs were counted in FWidths, hence the early return.
void TRichLayout::Forget(const TParaLines& Para) {
    for (const TLineShape& shape : Para.Shapes) FShapedChars -= shape.Advances.size();
    if (!Para.Valid) return;
    auto it = FWidths.find(Para.Width);
    // A width nobody has any more must leave the map, because ContentWidth reads the last key as
    // the widest. With two paragraphs at 300 and one at 420, forgetting the latter makes 300 the
    // answer.
    if (it != FWidths.end() && --it->second == 0) FWidths.erase(it);
}

// Returns a cached font, made on first use. The layout owns the handle, so callers select it but
// must not delete it.
HFONT TRichLayout::FontOf(const TRichCharFormat& F) {
    const DWORD style = F.Effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
    // The size fills the upper 32 bits, the style bits start at bit 8 and the character set lies
    // below them. The face is the other half of the map's key.
    const std::uint64_t key = (std::uint64_t(std::uint32_t(F.Size)) << 32) | (std::uint64_t(style) << 8) | F.Charset;
    auto it = FFonts.find({F.Face, key});
    if (it != FFonts.end()) return it->second;
    LOGFONT lf;
    // A negative height asks for the character height without internal leading. It is kept at 1 or
    // more because 0 would make GDI choose a default size.
    lf.lfHeight = -std::max(Px(F.Size), 1);
    lf.lfWeight = (style & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (style & CFE_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (style & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = F.Charset;
    SetFaceName(lf, F.Face);
    const HFONT h = CreateFontIndirect(lf);
    FFonts[{F.Face, key}] = h;
    return h;
}

// Only raises the values passed in, so the caller must start them at 0.
void TRichLayout::LineMetrics(Integer Para, Integer From, Integer To, Integer& Ascent, Integer& Height) {
    const Integer base = FDoc.ParagraphStart(Para);
    for (const TRichDocument::TFormatRun& run : FDoc.Runs(base + From, base + To)) {
        SelectObject(FDc, FontOf(*run.Format));
        TEXTMETRIC tm;
        GetTextMetrics(FDc, &tm);
        Ascent = std::max(Ascent, tm.tmAscent);
        Height = std::max(Height, tm.tmHeight);
    }
}

// Appends exactly one advance per character to Out, so an index into the result is also an offset
// from From. X is counted from the layout's left edge, not from the line's indent, because tab
// stops are.
void TRichLayout::Advances(Integer Para, Integer From, Integer To, Integer X, std::vector<Integer>& Out) {
    const TRichParaFormat& pf = FDoc.ParaFormat(Para);
    const Integer base = FDoc.ParagraphStart(Para);
    const TTextWindow text = FDoc.TextWindow(base + From, base + To);
    std::vector<Integer> dx;
    for (const TRichDocument::TFormatRun& run : FDoc.Runs(base + From, base + To)) {
        SelectObject(FDc, FontOf(*run.Format));
        // measure the pieces between tabs and breaks as one text, so
        // kerning and shaping count as the painter will draw them
        Integer i = run.Start;
        while (i < run.End) {
            const Char c = text[i];
            if (c == u'\t') {
                // the next stop right of x, else the next step of the grid
                Integer next = 0;
                // Takes the first stop strictly right of X in array order, so a tab that begins
                // exactly on a stop moves to the following one. Zero can stand for "none found"
                // because callers pass an X of 0 or more.
                for (Integer k = 0; k < pf.TabCount && !next; ++k)
                    if (Px(pf.Tabs[k] & 0xFFFFFF) > X) next = Px(pf.Tabs[k] & 0xFFFFFF);
                if (!next) {
                    // With a step of 48 and X at 100, the tab ends at (100 / 48 + 1) * 48 = 144
                    // and is 44 wide; from 96 it also ends at 144.
                    const Integer step = std::max(Px(kDefaultTab), 1);
                    next = (X / step + 1) * step;
                }
                Out.push_back(next - X);
                X = next;
                ++i;
                continue;
            }
            if (c == u'\r' || c == RichLineBreakChar) {
                // Breaks take no room but still need their entry, or the later advances would
                // belong to the wrong characters.
                Out.push_back(0);
                ++i;
                continue;
            }
            Integer j = i;
            while (j < run.End && text[j] != u'\t' && text[j] != u'\r' && text[j] != RichLineBreakChar) ++j;
            dx.assign(std::size_t(j - i), 0);
            Integer fit = 0;
            TSize size;
            GetTextExtentExPoint(FDc, text.Ptr(i), j - i, 0x3FFFFFFF, &fit, dx.data(), &size);
            Integer prev = 0;
            for (Integer k = 0; k < j - i; ++k) {
                // GDI returns running totals from the start of the piece; their differences are
                // the advances. Totals of 7, 15, 20 become 7, 8, 5.
                Out.push_back(dx[std::size_t(k)] - prev);
                prev = dx[std::size_t(k)];
            }
            X += prev;
            i = j;
        }
    }
}

// Replaces the lines of one paragraph, filling each line greedily and starting the next where it
// ended. Results are relative to the paragraph, so they stay usable when text before it changes.
void TRichLayout::LayOut(Integer Para, TParaLines& Out) {
    ++FLaidOut;
    Forget(Out);
    Out = TParaLines();
    Out.Valid = true;
    const TRichParaFormat& pf = FDoc.ParaFormat(Para);
    const Integer start = FDoc.ParagraphStart(Para), end = FDoc.ParagraphEnd(Para);
    // Only the last paragraph has no CR behind it, so an empty one there has length 0.
    const Integer len = end - start + (end < FDoc.Length() ? 1 : 0); // with its CR
    const TTextWindow text = FDoc.TextWindow(start, start + len);
    const Integer first = Px(FirstLineIndent(pf)), rest = Px(pf.StartIndent + pf.Offset);
    const Integer right = Px(pf.RightIndent);
    Integer y = Px(pf.SpaceBefore);

    // the advances are measured per line from its own start, since tabs
    // depend on where the line begins
    Integer pos = 0;
    Boolean firstLine = true;
    std::vector<Integer> adv;
    Integer hard = -1; // the next hard break at or after pos
    // The body runs once even for length 0, so every laid-out paragraph has at least one line.
    // Line and LineAt index into the lines relying on that.
    do {
        const Integer left = std::max(firstLine ? first : rest, 0);
        // At least one pixel is left even when the indents exceed the width; without a width the
        // limit is too large to be reached.
        const Integer avail = FWidth > 0 ? std::max(FWidth - left - right, 1) : 0x3FFFFFFF;
        Integer ascent = 0, height = 0;
        // lines end at the next hard break at the latest
        if (hard < pos) hard = pos;
        // The found break is kept from line to line, so a paragraph that wraps many times is
        // scanned for it only once.
        while (hard < len && text[std::size_t(start + hard)] != u'\r' &&
               text[std::size_t(start + hard)] != RichLineBreakChar)
            ++hard;
        const Integer stop = hard < len ? hard + 1 : hard;
        // measure a piece at a time, so a long paragraph costs its length,
        // not its length times its lines: a little more than the last line
        // held, more when the break is not found well inside it
        Integer chunk = FWidth > 0 ? std::max(FChunk, 2 * kBreakContext) : stop - pos;
        Integer k = 0, lastSpace = -1, n = 0;
        for (;;) {
            n = std::min(stop - pos, chunk);
            adv.clear();
            Advances(Para, pos, pos + n, left, adv);
            Integer x = 0;
            lastSpace = -1;
            for (k = 0; k < n; ++k) {
                const Char c = text[std::size_t(start + pos + k)];
                if (c == u' ') {
                    lastSpace = k;
                    x += adv[std::size_t(k)];
                    continue; // blanks hang past the edge
                }
                if (c == u'\r' || c == RichLineBreakChar) continue;
                // The first character is accepted however wide it is; otherwise a very narrow
                // layout would make empty lines and never advance.
                if (x + adv[std::size_t(k)] > avail && k > 0) break;
                x += adv[std::size_t(k)];
            }
            // The break counts only if more than kBreakContext characters were measured beyond it,
            // or nothing remains to measure. With 128 measured and the edge crossed at 125, the
            // loop measures again with 256.
            if (k + kBreakContext < n || n == stop - pos) break;
            chunk *= 2;
        }
        Integer count = k;
        // The edge was crossed at k, so the line ends after its last blank, or in mid-word if it
        // has none. For "hello world" crossed at k = 8 the blank is at 5, so 6 characters stay and
        // "world" starts the next line.
        if (k < n) count = lastSpace >= 0 ? lastSpace + 1 : std::max(k, 1);
        // The guess for the next line, which may be in another paragraph: after 80 characters it
        // is 80 + 10 + 16 = 106.
        if (FWidth > 0) FChunk = count + count / 8 + 2 * kBreakContext;
        TLine line;
        line.Start = pos;
        line.End = pos + count;
        // metrics of the line's fonts (an empty line takes the format there)
        if (count > 0) LineMetrics(Para, pos, pos + count, ascent, height);
        else {
            // There is no character to take a font from, so the format that typing here would get
            // decides the height.
            SelectObject(FDc, FontOf(FDoc.InsertFormatAt(start + pos)));
            TEXTMETRIC tm;
            GetTextMetrics(FDc, &tm);
            ascent = tm.tmAscent;
            height = tm.tmHeight;
        }
        Integer h = height;
        // Rule 3 is a minimum height, 4 an exact one that may be less than the font's, and 5
        // counts in twentieths of a line: a spacing of 30 turns 16 pixels into 24.
        switch (pf.LineSpacingRule) {
        case 1: h = height * 3 / 2; break;
        case 2: h = height * 2; break;
        case 3: h = std::max(height, Px(pf.LineSpacing)); break;
        case 4: h = std::max(Px(std::abs(pf.LineSpacing)), 1); break;
        case 5: h = std::max(Scale(height, pf.LineSpacing, 20), 1); break;
        default: break;
        }
        line.Height = h;
        // Extra height goes above the text. A font 16 high with ascent 13 at double spacing gives
        // a line of 32 with its baseline at 29.
        line.Ascent = ascent + (h > height ? h - height : 0);
        line.Top = y;
        // alignment on the line's width without its trailing blanks
        Integer w = 0, trail = count;
        while (trail > 0) {
            const Char c = text[std::size_t(start + pos + trail - 1)];
            if (c != u' ' && c != u'\r' && c != RichLineBreakChar) break;
            --trail;
        }
        for (Integer q = 0; q < trail; ++q) w += adv[std::size_t(q)];
        line.Left = left;
        if (FWidth > 0 && (pf.Alignment == PFA_RIGHT || pf.Alignment == PFA_CENTER)) {
            // With 400 pixels available and 300 used, right alignment shifts the line by 100 and
            // centring by 50. Justified lines stay at the indent here; Positions spreads their
            // slack.
            const Integer slack = std::max(avail - w, 0);
            line.Left += pf.Alignment == PFA_RIGHT ? slack : slack / 2;
        }
        Out.Lines.push_back(line);
        // keep the advances the break was decided on for painting: they are
        // the line's characters in the context of the text they stand in
        // (only the last one may differ from the line measured alone, by the
        // kerning with the next line's first character)
        if (count > 0 && FShapedChars + std::size_t(count) <= kMaxShapedChars) {
            // Lines skipped earlier because the limit was reached get entries that are not Ready,
            // and LineAdvances measures those when they are needed.
            Out.Shapes.resize(Out.Lines.size());
            TLineShape& shape = Out.Shapes.back();
            shape.Advances.assign(adv.begin(), adv.begin() + count);
            shape.Ready = true;
            FShapedChars += std::size_t(count);
        }
        Out.Width = std::max(Out.Width, line.Left + w + right);
        y += h;
        pos += count;
        firstLine = false;
    } while (pos < len);
    Out.Height = y + Px(pf.SpaceAfter);
    // Counted once per valid paragraph; Forget takes the same width out again, so Out.Width must
    // not change in between.
    ++FWidths[Out.Width];
}

// Brings lines, tops and line numbers up to date, and must run before FTops or FFirstLine are
// read. The order matters: lay out first, then compare heights, then sum.
void TRichLayout::Ensure() {
    if (Integer(FParas.size()) != FDoc.ParagraphCount()) InvalidateAll();
    const Integer count = Integer(FParas.size());
    if (FDirtyFrom < FDirtyTo) {
        for (Integer p = std::max(FDirtyFrom, 0); p < std::min(FDirtyTo, count); ++p)
            if (!FParas[std::size_t(p)].Valid) LayOut(p, FParas[std::size_t(p)]);
        FDirtyFrom = FDirtyTo = 0;
    }
    // The new heights exist only now. If neither height nor line count differs, the paragraphs
    // below keep their tops and no sum is needed.
    for (const TRecheck& r : FRecheck)
        if (r.Para >= count || FParas[std::size_t(r.Para)].Height != r.Height ||
            FParas[std::size_t(r.Para)].Lines.size() != r.Lines)
            FTopsFrom = std::min(FTopsFrom, r.Para);
    FRecheck.clear();
    // FTopsFrom equal to count still has work to do: after the last paragraphs are removed, the
    // closing totals must be written again.
    if (FTopsFrom > count) return;
    // the paragraphs before FTopsFrom kept their place: sum from there
    FTops.resize(std::size_t(count) + 1);
    FFirstLine.resize(std::size_t(count) + 1);
    const Integer from = std::clamp(FTopsFrom, 0, count);
    Integer y = from ? FTops[std::size_t(from - 1)] + FParas[std::size_t(from - 1)].Height : 0;
    Integer l = from ? FFirstLine[std::size_t(from - 1)] + Integer(FParas[std::size_t(from - 1)].Lines.size()) : 0;
    for (Integer p = from; p < count; ++p) {
        FTops[std::size_t(p)] = y;
        FFirstLine[std::size_t(p)] = l;
        y += FParas[std::size_t(p)].Height;
        l += Integer(FParas[std::size_t(p)].Lines.size());
    }
    FTops.back() = y;
    FFirstLine.back() = l;
    FTopsFrom = 0x7FFFFFFF;
}

Integer TRichLayout::LineCount() {
    Ensure();
    return FFirstLine.back();
}

Integer TRichLayout::Height() {
    Ensure();
    return FTops.back();
}

Integer TRichLayout::ContentWidth() {
    Ensure();
    return FWidths.empty() ? 0 : FWidths.rbegin()->first;
}

// Returns a copy shifted from paragraph to document coordinates; the stored line stays relative.
// An Index out of range gives the first or last line.
TRichLayout::TLine TRichLayout::Line(Integer Index) {
    Ensure();
    Index = std::clamp(Index, 0, FFirstLine.back() - 1);
    const auto it = std::upper_bound(FFirstLine.begin(), FFirstLine.end() - 1, Index);
    const Integer p = Integer(it - FFirstLine.begin()) - 1;
    TLine l = FParas[std::size_t(p)].Lines[std::size_t(Index - FFirstLine[std::size_t(p)])];
    const Integer base = FDoc.ParagraphStart(p);
    l.Start += base;
    l.End += base;
    l.Top += FTops[std::size_t(p)];
    return l;
}

// Pos is relative to the paragraph. A position on the boundary of two lines belongs to the later
// one. It does not call Ensure, so the caller must have done so.
Integer TRichLayout::LineAt(Integer Para, Integer Pos) const {
    const auto& lines = FParas[std::size_t(Para)].Lines;
    Integer i = Integer(lines.size()) - 1;
    while (i > 0 && lines[std::size_t(i)].Start > Pos) --i;
    return i;
}

Integer TRichLayout::LineOf(Integer Pos) {
    Ensure();
    Pos = std::clamp(Pos, 0, FDoc.Length());
    const Integer p = FDoc.ParagraphOf(Pos);
    return FFirstLine[std::size_t(p)] + LineAt(p, Pos - FDoc.ParagraphStart(p));
}

// Drops only the advances. The lines and width counts stay valid, so nothing is broken again, just
// measured again on demand.
void TRichLayout::DropShapes() {
    for (TParaLines& para : FParas) para.Shapes.clear();
    FShapedChars = 0;
}

// The returned reference holds only until the next call that may drop or replace shapes, so use it
// before measuring another line. Indent must be the left value LayOut used, or tabs come out with
// other widths.
const std::vector<Integer>& TRichLayout::LineAdvances(Integer Para, Integer Index, Integer Indent) {
    TParaLines& para = FParas[std::size_t(Para)];
    if (para.Shapes.size() <= std::size_t(Index) || !para.Shapes[std::size_t(Index)].Ready) {
        const TLine& l = para.Lines[std::size_t(Index)];
        // Dropping comes before this line's entry is made, since it clears the shapes of this
        // paragraph too.
        if (FShapedChars + std::size_t(l.End - l.Start) > kMaxShapedChars) DropShapes();
        if (para.Shapes.size() <= std::size_t(Index)) para.Shapes.resize(para.Lines.size());
        TLineShape& shape = para.Shapes[std::size_t(Index)];
        Advances(Para, l.Start, l.End, Indent, shape.Advances);
        shape.Ready = true;
        FShapedChars += shape.Advances.size();
    }
    return para.Shapes[std::size_t(Index)].Advances;
}

// Adds the alignment offset and the justification to the cached advances, which contain neither.
// Line runs Ensure first, so FFirstLine is current when it is read below.
std::vector<Integer> TRichLayout::Positions(Integer LineIndex) {
    const TLine l = Line(LineIndex);
    LineIndex = std::clamp(LineIndex, 0, FFirstLine.back() - 1);
    const auto at = std::upper_bound(FFirstLine.begin(), FFirstLine.end() - 1, LineIndex);
    const Integer p = Integer(at - FFirstLine.begin()) - 1;
    const Integer base = FDoc.ParagraphStart(p);
    const TRichParaFormat& pf = FDoc.ParaFormat(p);
    // This is the indent before alignment, not l.Left: the advances were measured from here and
    // the finished line was shifted afterwards.
    const Integer indent = std::max(l.Start == base ? Px(FirstLineIndent(pf)) : Px(pf.StartIndent + pf.Offset), 0);
    const std::vector<Integer>& adv = LineAdvances(p, LineIndex - FFirstLine[std::size_t(p)], indent);
    // justified lines (not the paragraph's last, nor one ending in a break)
    // share the slack among their inner blanks
    const TTextWindow text = FDoc.TextWindow(l.Start, l.End);
    std::vector<Integer> extra(adv.size(), 0);
    const Boolean last = l.End >= FDoc.ParagraphEnd(p) ||
                         (l.End > l.Start && text[std::size_t(l.End - 1)] == RichLineBreakChar);
    if (pf.Alignment == PFA_JUSTIFY && FWidth > 0 && !last) {
        Integer trail = Integer(adv.size());
        while (trail > 0 && text[std::size_t(l.Start + trail - 1)] == u' ') --trail;
        Integer w = 0, blanks = 0;
        for (Integer q = 0; q < trail; ++q) {
            w += adv[std::size_t(q)];
            if (text[std::size_t(l.Start + q)] == u' ') ++blanks;
        }
        const Integer slack = std::max(FWidth - indent - Px(pf.RightIndent), 1) - w;
        if (blanks > 0 && slack > 0) {
            Integer seen = 0;
            for (Integer q = 0; q < trail; ++q)
                if (text[std::size_t(l.Start + q)] == u' ') {
                    // The pixels left over from the division go to the first blanks, one each, so
                    // the line ends exactly at the edge. A slack of 10 over three blanks gives 4,
                    // 3 and 3.
                    extra[std::size_t(q)] = slack / blanks + (seen < slack % blanks ? 1 : 0);
                    ++seen;
                }
        }
    }
    std::vector<Integer> xs(adv.size() + 1);
    xs[0] = l.Left;
    // From a left of 20, advances of 7, 8 and 5 give the boundaries 20, 27, 35 and 40.
    for (std::size_t q = 0; q < adv.size(); ++q) xs[q + 1] = xs[q] + adv[q] + extra[q];
    return xs;
}

TPoint TRichLayout::PosFromChar(Integer Pos) {
    Pos = std::clamp(Pos, 0, FDoc.Length());
    const Integer li = LineOf(Pos);
    const TLine l = Line(li);
    const std::vector<Integer> xs = Positions(li);
    return {xs[std::size_t(std::min(Pos - l.Start, Integer(xs.size()) - 1))], l.Top};
}

Integer TRichLayout::CharFromPos(TPoint P) {
    Ensure();
    const Integer count = LineCount();
    // the line holding y: the paragraph by its top, then the line in it
    const Integer y = std::max(P.Y, 0);
    // A y below the document finds the last paragraph, because the total height is left out of the
    // search.
    auto it = std::upper_bound(FTops.begin(), FTops.end() - 1, y);
    const Integer p = std::max(Integer(it - FTops.begin()) - 1, 0);
    Integer li = FFirstLine[std::size_t(p)];
    const auto& lines = FParas[std::size_t(p)].Lines;
    // Starting from the paragraph's first line means a point in the space before the paragraph
    // hits that line.
    for (std::size_t k = 1; k < lines.size(); ++k)
        if (FTops[std::size_t(p)] + lines[k].Top <= y) li = FFirstLine[std::size_t(p)] + Integer(k);
    li = std::clamp(li, 0, count - 1);
    const TLine l = Line(li);
    const std::vector<Integer> xs = Positions(li);
    // a line's break is not a place to put the caret after
    Integer n = l.End - l.Start;
    const TTextWindow text = FDoc.TextWindow(l.Start, l.End);
    if (n > 0 && (text[std::size_t(l.End - 1)] == u'\r' || text[std::size_t(l.End - 1)] == RichLineBreakChar)) --n;
    // Compares with the middle of each character, rounded up: between 20 and 27 the limit is 24,
    // so x = 23 lands before the character and x = 24 after it.
    for (Integer k = 0; k < n; ++k)
        if (P.X < (xs[std::size_t(k)] + xs[std::size_t(k + 1)] + 1) / 2) return l.Start + k;
    return l.Start + n;
}

String TRichLayout::NumberText(Integer Para) { return NumberingText(FDoc, Para); }

void TRichLayout::Paint(HDC Dc, TPoint Origin, Integer First, Integer Last, const TPaintColors& Colors,
                        Integer SelStart, Integer SelEnd) {
    Ensure();
    if (LineCount() == 0) return;
    First = std::max(First, 0);
    Last = std::min(Last, LineCount() - 1);
    const Integer oldMode = SetBkMode(Dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(Dc);
    // Selecting any font here yields the caller's one, which is put back at the end so that no
    // cached font stays selected in a foreign context.
    const HFONT oldFont = SelectObject(Dc, FontOf(FDoc.GetDefaultFormat()));
    for (Integer li = First; li <= Last; ++li) {
        const TLine l = Line(li);
        const std::vector<Integer> xs = Positions(li);
        const Integer top = Origin.Y + l.Top;
        const Integer para = FDoc.ParagraphOf(l.Start);
        if (l.Start == FDoc.ParagraphStart(para)) {
            const String num = NumberText(para);
            if (!num.empty()) {
                const TRichParaFormat& pf = FDoc.ParaFormat(para);
                SelectObject(Dc, FontOf(FDoc.CharFormatAt(l.Start)));
                TEXTMETRIC tm;
                GetTextMetrics(Dc, &tm);
                SetTextColor(Dc, Colors.Text);
                // the number at the indent, the text after it
                ExtTextOut(Dc, Origin.X + Px(std::max(pf.StartIndent, 0)), top + l.Ascent - tm.tmAscent, 0, nullptr, num.data(), UINT(num.size()),
                           nullptr);
            }
        }
        // read after the positions were measured, which may move the gap
        const TTextWindow text = FDoc.TextWindow(l.Start, l.End);
        for (const TRichDocument::TFormatRun& run : FDoc.Runs(l.Start, l.End)) {
            const TRichCharFormat& f = *run.Format;
            SelectObject(Dc, FontOf(f));
            TEXTMETRIC tm;
            GetTextMetrics(Dc, &tm);
            // Text is drawn from its top, so smaller fonts are moved down to share the baseline:
            // ascent 13 in a line of ascent 20 starts 7 pixels lower.
            const Integer y = top + l.Ascent - tm.tmAscent;
            // pieces: selected or not, and never across a tab or a break
            Integer i = run.Start;
            while (i < run.End) {
                const Boolean sel = i >= SelStart && i < SelEnd;
                Integer j = i + 1;
                auto special = [&](Integer k) {
                    const Char c = text[std::size_t(k)];
                    return c == u'\t' || c == u'\r' || c == RichLineBreakChar || c == RichObjectChar;
                };
                // A tab, break or object forms a piece of its own. Other characters are joined
                // until one of those follows or the selection begins or ends.
                if (!special(i))
                    while (j < run.End && !special(j) && (j >= SelStart && j < SelEnd) == sel) ++j;
                const Integer x0 = Origin.X + xs[std::size_t(i - l.Start)];
                const Integer x1 = Origin.X + xs[std::size_t(j - l.Start)];
                // A CR has no advance, so its band gets half an average character, which makes a
                // selected paragraph end visible.
                TRect band{x0, top, std::max(x1, x0 + (text[std::size_t(i)] == u'\r' ? tm.tmAveCharWidth / 2 : 0)),
                           top + l.Height};
                if (sel || !(f.Effects & CFE_AUTOBACKCOLOR)) {
                    HBRUSH b = CreateSolidBrush(sel ? Colors.Highlight : f.BackColor);
                    FillRect(Dc, &band, b);
                    DeleteObject(ToGdiObj(b));
                }
                COLORREF color = (f.Effects & CFE_AUTOCOLOR) ? Colors.Text : f.Color;
                // The later assignment wins: a link overrides the text's own colour, and the
                // selection overrides both.
                if (f.Effects & CFE_LINK) color = Colors.Link;
                if (sel) color = Colors.HighlightText;
                SetTextColor(Dc, color);
                if (text[std::size_t(i)] == RichObjectChar) {
                    // an object we cannot show: its frame
                    HBRUSH b = CreateSolidBrush(color);
                    TRect frame{x0, y, std::max(x1, x0 + 1), y + tm.tmAscent};
                    FrameRect(Dc, &frame, b);
                    DeleteObject(ToGdiObj(b));
                } else if (!special(i)) {
                    // The spacing comes from the line's boundaries, so justified blanks keep their
                    // extra pixels and the text ends where hit testing expects it.
                    std::vector<Integer> dx(std::size_t(j - i));
                    for (Integer k = i; k < j; ++k)
                        dx[std::size_t(k - i)] = xs[std::size_t(k + 1 - l.Start)] - xs[std::size_t(k - l.Start)];
                    ExtTextOut(Dc, x0, y, 0, nullptr, text.Ptr(i), UINT(j - i), dx.data());
                }
                i = j;
            }
            // links are underlined whatever their font says
            if ((f.Effects & CFE_LINK) && !(f.Effects & CFE_UNDERLINE)) {
                const Integer x0 = Origin.X + xs[std::size_t(run.Start - l.Start)];
                const Integer x1 = Origin.X + xs[std::size_t(run.End - l.Start)];
                HBRUSH b = CreateSolidBrush(Colors.Link);
                TRect u{x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 2};
                FillRect(Dc, &u, b);
                DeleteObject(ToGdiObj(b));
            }
        }
    }
    SelectObject(Dc, oldFont);
    SetTextColor(Dc, oldColor);
    SetBkMode(Dc, oldMode);
}

} // namespace velmora
