// The text model of the edit control: the text, the selection with its
// anchor and caret, caret moves by character and by word, edits of the
// selection within a length limit, one level of undo (undoing again redoes),
// and the layout of the text in lines with optional word wrap.
//
// Positions are 0-based character indexes. A line break is CR LF and counts
// as two characters; moves step over it as one.
#pragma once

#include "platform/rtl/types.h"

#include <functional>
#include <vector>

namespace velmora {

class TEditText {
public:
    // The largest limit there is; a limit of 0 asks for it.
    static constexpr Integer MaxLimit = 0x7FFFFFFE;

    const String& GetText() const { return FText; }
    Integer Length() const { return Integer(FText.size()); }
    // Replaces the text: caret at the start, nothing selected, undo emptied.
    void SetText(const String& Value);

    Integer GetLimit() const { return FLimit; }
    void SetLimit(Integer Value) { FLimit = Value <= 0 ? MaxLimit : Value; }

    // ---- selection: the anchor stays, the caret moves
    Integer GetAnchor() const { return FAnchor; }
    Integer GetCaret() const { return FCaret; }
    Integer SelMin() const { return FAnchor < FCaret ? FAnchor : FCaret; }
    Integer SelMax() const { return FAnchor < FCaret ? FCaret : FAnchor; }
    Integer SelLength() const { return SelMax() - SelMin(); }
    String SelText() const { return FText.substr(std::size_t(SelMin()), std::size_t(SelLength())); }
    // Positions are clamped to the text; a caret may not split a line break.
    void SetSel(Integer Anchor, Integer Caret);
    // Moves the caret; with Extend the anchor stays, else it follows.
    void MoveTo(Integer Caret, Boolean Extend);
    void SelectAll() { SetSel(0, Length()); }

    // ---- edits
    // Replaces the selection with S, cut to what the limit leaves room for
    // (never splitting a line break). Typing merges with the typing before it
    // into one undo step. Answers whether the text changed; Truncated tells
    // whether S was cut.
    Boolean ReplaceSel(const String& S, Boolean CanUndo = true, Boolean Typing = false,
                       Boolean* Truncated = nullptr);
    // Backspace and Delete: the selection, else the character (or word)
    // before or after the caret.
    Boolean DeleteBack(Boolean Word);
    Boolean DeleteForward(Boolean Word);

    Boolean CanUndo() const { return FHasUndo; }
    // Swaps the text with the one before the last edit and selects what came
    // back. Answers false when there is nothing to undo.
    Boolean Undo();
    void EmptyUndo() { FHasUndo = false; FTyping = false; }

    // ---- positions
    Integer CharLeft(Integer Pos) const;
    Integer CharRight(Integer Pos) const;
    // The start of the word before Pos and of the next word after it;
    // blanks separate words, and line breaks end them.
    Integer WordLeft(Integer Pos) const;
    Integer WordRight(Integer Pos) const;
    // The word around Pos (for a double click): its start and end.
    void WordAt(Integer Pos, Integer& Start, Integer& End) const;

private:
    void TakeUndo();
    Integer ClampPos(Integer Pos) const;

    String FText;
    Integer FAnchor = 0;
    Integer FCaret = 0;
    Integer FLimit = MaxLimit;
    // the state before the last edit
    Boolean FHasUndo = false;
    String FUndoText;
    Integer FUndoAnchor = 0;
    Integer FUndoCaret = 0;
    // the last edit was typing that ended at the caret
    Boolean FTyping = false;
};

// The text in display lines: lines end at CR LF and, with word wrap, where
// the next word would pass the width.
class TEditLayout {
public:
    // The width in pixels of Count characters of Text. The layout asks for
    // widths of prefixes only (a few per line, found by halving), never for
    // the extent of every character, so long lines stay cheap.
    using TWidth = std::function<Integer(const Char* Text, Integer Count)>;

    struct TLine {
        Integer Start = 0;
        Integer Length = 0;  // without the line break
        Integer BreakLen = 0; // 2 after CR LF, 0 for a wrapped or the last line
    };

    // A single-line layout keeps the whole text on one line.
    void Build(const String& Text, Boolean MultiLine, Boolean Wrap, Integer Width, const TWidth& Measure);

    Integer LineCount() const { return Integer(FLines.size()); }
    const TLine& Line(Integer Index) const { return FLines[std::size_t(Index)]; }
    // The line holding Pos; a position at a wrapped line's end belongs to
    // the next line.
    Integer LineFromChar(Integer Pos) const;
    // X of Pos within its line, from the line's start.
    Integer XOfChar(const String& Text, Integer Pos, const TWidth& Width) const;
    // The position in Line nearest to X (from the line's start).
    Integer CharAtX(const String& Text, Integer LineIndex, Integer X, const TWidth& Width) const;
    // The widest line in pixels.
    Integer MaxWidth(const String& Text, const TWidth& Width) const;

private:
    std::vector<TLine> FLines{TLine{}};
};

} // namespace velmora
