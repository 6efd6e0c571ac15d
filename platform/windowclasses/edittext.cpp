/*
 * Holds an edit field's text with its caret, selection and one-step undo, and computes how a text
 * falls into lines. Positions are UTF-16 indexes that ClampPos keeps off the middle of a CR LF or
 * a surrogate pair. Insertions and deletions go through ReplaceSel, which the delete methods reach
 * by first selecting what is to go. The layout keeps line offsets, not the text: Build has to run
 * again after a change, and the queries need the same text and measure that Build was given.
 */
#include "platform/windowclasses/edittext.h"

#include <algorithm>

namespace velmora {

namespace {

Boolean IsBlank(Char c) { return c == u' ' || c == u'\t'; }
Boolean IsBreak(Char c) { return c == u'\r' || c == u'\n'; }
// Punctuation counts as part of a word, so "foo,bar" is a single word to the word moves and to
// WordAt.
Boolean IsWordChar(Char c) { return !IsBlank(c) && !IsBreak(c); }
Boolean IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

// ---- TEditText

void TEditText::SetText(const String& Value) {
    FText = Value;
    FAnchor = FCaret = 0;
    EmptyUndo();
}

Integer TEditText::ClampPos(Integer Pos) const {
    Integer p = std::clamp(Pos, 0, Length());
    // never between CR and LF, nor inside a surrogate pair
    if (p > 0 && p < Length() && FText[std::size_t(p - 1)] == u'\r' && FText[std::size_t(p)] == u'\n') --p;
    // A position in front of a low surrogate would split its pair: with D83D DE00 at 0 and 1,
    // position 1 becomes 0.
    if (p > 0 && p < Length() && IsLowSurrogate(FText[std::size_t(p)])) --p;
    return p;
}

void TEditText::SetSel(Integer Anchor, Integer Caret) {
    FAnchor = ClampPos(Anchor);
    FCaret = ClampPos(Caret);
    // Ends the typing run, so the next typed character starts a new undo step.
    FTyping = false;
}

void TEditText::MoveTo(Integer Caret, Boolean Extend) {
    const Integer c = ClampPos(Caret);
    if (!Extend) FAnchor = c;
    FCaret = c;
    FTyping = false;
}

void TEditText::TakeUndo() {
    FHasUndo = true;
    FUndoText = FText;
    FUndoAnchor = FAnchor;
    FUndoCaret = FCaret;
}

Boolean TEditText::ReplaceSel(const String& S, Boolean CanUndo, Boolean Typing, Boolean* Truncated) {
    if (Truncated) *Truncated = false;
    const Integer from = SelMin(), len = SelLength();
    // What the selection frees counts as room: limit 10, length 8 and 3 selected give 5. The max
    // covers a text already over the limit.
    const Integer room = std::max(0, FLimit - (Length() - len));
    String ins = S;
    if (Integer(ins.size()) > room) {
        Integer n = room;
        // The cut must not leave half a line break or half a pair: "ab\r\n" with room 3 is cut to
        // "ab".
        if (n > 0 && ins[std::size_t(n - 1)] == u'\r' && n < Integer(ins.size()) && ins[std::size_t(n)] == u'\n') --n;
        if (n > 0 && n < Integer(ins.size()) && IsLowSurrogate(ins[std::size_t(n)])) --n;
        ins.resize(std::size_t(n));
        if (Truncated) *Truncated = true;
    }
    // Nothing removed and nothing inserted leaves the undo state alone; Truncated may still be
    // true.
    if (len == 0 && ins.empty()) return false;
    // A run of typed characters shares the snapshot taken before its first one, so a single Undo
    // takes back the whole run. Replacing a selection starts a new step.
    const Boolean merge = Typing && FTyping && len == 0;
    if (!merge) {
        if (CanUndo) TakeUndo();
        else EmptyUndo();
    }
    FText.replace(std::size_t(from), std::size_t(len), ins);
    FAnchor = FCaret = from + Integer(ins.size());
    FTyping = Typing;
    return true;
}

Boolean TEditText::DeleteBack(Boolean Word) {
    if (SelLength() == 0) {
        const Integer to = FCaret;
        const Integer from = Word ? WordLeft(to) : CharLeft(to);
        if (from == to) return false;
        FAnchor = from;
        FCaret = to;
    }
    return ReplaceSel(String());
}

Boolean TEditText::DeleteForward(Boolean Word) {
    if (SelLength() == 0) {
        const Integer from = FCaret;
        const Integer to = Word ? WordRight(from) : CharRight(from);
        if (from == to) return false;
        FAnchor = from;
        FCaret = to;
    }
    return ReplaceSel(String());
}

Boolean TEditText::Undo() {
    if (!FHasUndo) return false;
    // Text and snapshot change places, so a second Undo brings the undone edit back.
    const String now = FText;
    const Integer nowAnchor = FAnchor, nowCaret = FCaret;
    FText = FUndoText;
    FUndoText = now;
    FUndoAnchor = nowAnchor;
    FUndoCaret = nowCaret;
    FTyping = false;
    // select what came back: the part between the common beginning and end
    const std::size_t a = FText.size(), b = now.size();
    std::size_t pre = 0;
    while (pre < a && pre < b && FText[pre] == now[pre]) ++pre;
    // The suffix stops at the prefix, or the two could overlap: "aa" restored over "a" has prefix
    // 1 and suffix 0, which selects 1 to 2.
    std::size_t suf = 0;
    while (suf < a - pre && suf < b - pre && FText[a - 1 - suf] == now[b - 1 - suf]) ++suf;
    FAnchor = ClampPos(Integer(pre));
    FCaret = ClampPos(Integer(a - suf));
    return true;
}

Integer TEditText::CharLeft(Integer Pos) const {
    Integer p = ClampPos(Pos);
    if (p == 0) return 0;
    if (p >= 2 && FText[std::size_t(p - 2)] == u'\r' && FText[std::size_t(p - 1)] == u'\n') return p - 2;
    if (p >= 2 && IsLowSurrogate(FText[std::size_t(p - 1)])) return p - 2;
    return p - 1;
}

Integer TEditText::CharRight(Integer Pos) const {
    Integer p = ClampPos(Pos);
    if (p >= Length()) return Length();
    if (FText[std::size_t(p)] == u'\r' && p + 1 < Length() && FText[std::size_t(p + 1)] == u'\n') return p + 2;
    if (p + 1 < Length() && IsLowSurrogate(FText[std::size_t(p + 1)])) return p + 2;
    return p + 1;
}

Integer TEditText::WordLeft(Integer Pos) const {
    // Line breaks are crossed too: in "foo\r\nbar", 5 goes to 0.
    Integer p = ClampPos(Pos);
    // back over blanks and line breaks, then over the word
    while (p > 0 && !IsWordChar(FText[std::size_t(p - 1)])) --p;
    while (p > 0 && IsWordChar(FText[std::size_t(p - 1)])) --p;
    return p;
}

Integer TEditText::WordRight(Integer Pos) const {
    Integer p = ClampPos(Pos);
    const Integer n = Length();
    // A line break is a stop of its own: in "foo\r\nbar", 0 goes to 3, then 3 to 5.
    if (p < n && IsBreak(FText[std::size_t(p)])) {
        p = CharRight(p);
    } else {
        while (p < n && IsWordChar(FText[std::size_t(p)])) ++p;
    }
    while (p < n && IsBlank(FText[std::size_t(p)])) ++p;
    return p;
}

void TEditText::WordAt(Integer Pos, Integer& Start, Integer& End) const {
    const Integer n = Length();
    Integer p = ClampPos(Pos);
    if (p >= n || !IsWordChar(FText[std::size_t(p)])) {
        // At the end of a word the character before counts: position 3 in "foo bar" picks "foo"
        // and its blank, 0 to 4.
        if (p > 0 && IsWordChar(FText[std::size_t(p - 1)])) --p;
        else {
            Start = End = p;
            while (End < n && IsBlank(FText[std::size_t(End)])) ++End;
            while (Start > 0 && IsBlank(FText[std::size_t(Start - 1)])) --Start;
            return;
        }
    }
    Start = End = p;
    while (Start > 0 && IsWordChar(FText[std::size_t(Start - 1)])) --Start;
    while (End < n && IsWordChar(FText[std::size_t(End)])) ++End;
    // the blanks after a word go with it
    while (End < n && IsBlank(FText[std::size_t(End)])) ++End;
}

// ---- TEditLayout

void TEditLayout::Build(const String& Text, Boolean MultiLine, Boolean Wrap, Integer Width, const TWidth& Measure) {
    FLines.clear();
    const Integer n = Integer(Text.size());
    if (!MultiLine) {
        FLines.push_back({0, n, 0});
        return;
    }
    // whether Count characters from From fit the width
    auto fits = [&](Integer From, Integer Count) { return Measure(Text.data() + From, Count) <= Width; };
    Integer start = 0;
    while (true) {
        Integer end = start;
        // Only CR LF ends a paragraph; a lone CR or LF stays in the line.
        while (end < n && !(Text[std::size_t(end)] == u'\r' && end + 1 < n && Text[std::size_t(end + 1)] == u'\n'))
            ++end;
        const Boolean hasBreak = end < n;
        Integer ls = start;
        if (Wrap && Width > 0) {
            // the paragraph [start, end) in pieces no wider than Width; the
            // most characters that fit are found by doubling, then halving,
            // so a long paragraph costs a few measures a piece
            while (ls < end) {
                const Integer avail = end - ls;
                // If 6 of 20 characters fit, doubling ends with lo 4 and hi 8, and halving narrows
                // that to 6 and 7.
                Integer lo = 0, hi = 1; // lo characters fit; hi may not
                while (hi < avail && fits(ls, hi)) {
                    lo = hi;
                    hi *= 2;
                }
                if (hi >= avail) {
                    if (fits(ls, avail)) break; // the rest fits
                    hi = avail;
                }
                while (hi - lo > 1) {
                    const Integer mid = lo + (hi - lo) / 2;
                    if (fits(ls, mid)) lo = mid;
                    else hi = mid;
                }
                const Integer fit = ls + lo;
                // break after the last blank that fits, else inside the word
                Integer brk = fit;
                while (brk > ls && !IsBlank(Text[std::size_t(brk - 1)])) --brk;
                // Takes at least one character even when none fits, or ls would never advance.
                if (brk == ls) brk = std::max(fit, ls + 1);
                // blanks at the break hang on the line
                while (brk < end && IsBlank(Text[std::size_t(brk)])) ++brk;
                if (brk >= end) break;
                FLines.push_back({ls, brk - ls, 0});
                ls = brk;
            }
        }
        // Only a paragraph's last piece carries the break length; CharAtX tells wrapped lines by
        // the 0. Text ending in CR LF gets an empty last line, so there is always a line.
        FLines.push_back({ls, end - ls, hasBreak ? 2 : 0});
        if (!hasBreak) break;
        start = end + 2;
    }
}

Integer TEditLayout::LineFromChar(Integer Pos) const {
    // binary search for the last line starting at or before Pos
    Integer lo = 0, hi = LineCount() - 1;
    while (lo < hi) {
        // Rounds up, or lo 0 and hi 1 would give mid 0 again and loop forever.
        const Integer mid = (lo + hi + 1) / 2;
        if (FLines[std::size_t(mid)].Start <= Pos) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

Integer TEditLayout::XOfChar(const String& Text, Integer Pos, const TWidth& Width) const {
    const TLine& l = Line(LineFromChar(Pos));
    const Integer count = std::clamp(Pos - l.Start, 0, l.Length);
    return count > 0 ? Width(Text.data() + l.Start, count) : 0;
}

Integer TEditLayout::CharAtX(const String& Text, Integer LineIndex, Integer X, const TWidth& Width) const {
    const Integer index = std::clamp(LineIndex, 0, LineCount() - 1);
    const TLine& l = Line(index);
    // a wrapped line's end is the next line's start: the caret stops before
    // the line's last character (its hanging blank)
    Integer last = l.Length;
    if (l.BreakLen == 0 && index < LineCount() - 1 && last > 0) --last;
    if (last <= 0 || X <= 0) return l.Start;
    auto x = [&](Integer Count) { return Count > 0 ? Width(Text.data() + l.Start, Count) : 0; };
    if (x(last) <= X) return l.Start + last;
    // the most characters left of X, then the nearer side of the next one
    Integer lo = 0, hi = last; // x(lo) <= X < x(hi)
    while (hi - lo > 1) {
        const Integer mid = lo + (hi - lo) / 2;
        if (x(mid) <= X) lo = mid;
        else hi = mid;
    }
    // With edges at 10 and 18, X 13 gives the left one; 14 is halfway and goes right.
    return l.Start + (X - x(lo) < x(lo + 1) - X ? lo : lo + 1);
}

Integer TEditLayout::MaxWidth(const String& Text, const TWidth& Width) const {
    Integer w = 0;
    // Hanging blanks are measured too, so the result can exceed the width given to Build.
    for (const TLine& l : FLines)
        if (l.Length > 0) w = std::max(w, Width(Text.data() + l.Start, l.Length));
    return w;
}

} // namespace velmora
