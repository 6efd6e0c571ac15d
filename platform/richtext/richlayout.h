// The lines of a rich document at a width: each paragraph broken into lines
// with its own indents, alignment (justify included), spacing and tab stops,
// in the fonts of its runs, measured on a device context at its resolution
// and a zoom. Positions are device pixels from the top left of the layout.
//
// Lines are kept per paragraph, relative to the paragraph's start, so an edit
// lays out again only the paragraphs it touched (the document tells the
// layout through OnParagraphsChanged); everything else is reused. So are the
// measured advances of the lines painted or hit-tested, until their
// paragraph changes: painting an unchanged page shapes no text.
// A width of 0 or less breaks lines only at paragraph ends and line breaks.
#pragma once

#include "platform/graphics/dc.h"
#include "platform/richtext/richdoc.h"

#include <map>
#include <vector>

namespace velmora {

class TRichLayout {
public:
    // Listens to Doc's paragraph changes until destroyed; Dc (null: the
    // screen) gives the resolution and the metrics.
    // Without Listen the layout does not follow edits: its owner drops it
    // when the document changes (a page layout kept between pages).
    explicit TRichLayout(TRichDocument& Doc, HDC Dc = nullptr, Boolean Listen = true);
    ~TRichLayout();
    TRichLayout(const TRichLayout&) = delete;
    TRichLayout& operator=(const TRichLayout&) = delete;

    void SetWidth(Integer Pixels);
    Integer GetWidth() const { return FWidth; }
    // Num/Den scales fonts and distances; 0/0 is 1.
    void SetZoom(DWORD Num, DWORD Den);
    Integer GetDpi() const { return FDpi; }
    // Lays out everything again (a font or the device changed).
    void InvalidateAll();

    struct TLine {
        Integer Start = 0; // document position of its first character
        Integer End = 0;   // after its last one (its break, if any, included)
        Integer Top = 0;
        Integer Height = 0;
        Integer Ascent = 0;
        Integer Left = 0;  // x of its first character
    };
    Integer LineCount();
    TLine Line(Integer Index);
    Integer LineOf(Integer Pos);
    // Total height of the laid-out document.
    Integer Height();
    // The widest line's right edge (its right indent included), for
    // scrolling across lines that do not wrap.
    Integer ContentWidth();
    // x of every boundary of the line's characters, from its first (Left)
    // to after its last: End - Start + 1 values.
    std::vector<Integer> Positions(Integer LineIndex);
    // Top left of the character at Pos (Pos = length: after the last one).
    TPoint PosFromChar(Integer Pos);
    // The character boundary nearest P.
    Integer CharFromPos(TPoint P);
    // What painting needs besides the text: the colours for automatic
    // colours, links and the selection, and the selected range (empty: none).
    struct TPaintColors {
        COLORREF Text = 0;
        COLORREF HighlightText = 0xFFFFFF;
        COLORREF Highlight = 0xD77800;
        COLORREF Link = 0xFF0000;
    };
    // Draws the lines First..Last (inclusive) with the layout's origin at
    // Origin; bullets and numbers go left of their paragraph's first line.
    void Paint(HDC Dc, TPoint Origin, Integer First, Integer Last, const TPaintColors& Colors, Integer SelStart = 0,
               Integer SelEnd = 0);
    // The text of the number or bullet that leads paragraph Para ("" for none).
    String NumberText(Integer Para);
    // Paragraphs laid out since the layout was made (for measuring).
    Int64 ParagraphsLaidOut() const { return FLaidOut; }
    // Converts twips to this layout's pixels (zoom included).
    Integer Px(Integer Twips) const;

private:
    // The advances of a line's characters as measured from its start
    // (justification not included), kept once a line has been measured.
    struct TLineShape {
        Boolean Ready = false;
        std::vector<Integer> Advances;
    };
    struct TParaLines {
        Boolean Valid = false;
        Integer Height = 0;
        Integer Width = 0; // its widest line's right edge
        std::vector<TLine> Lines; // Start/End relative to the paragraph, Top to it
        std::vector<TLineShape> Shapes; // by line, grown on first use
    };
    void Changed(Integer First, Integer Removed, Integer Added);
    void Forget(const TParaLines& Para);
    void Ensure();
    void LayOut(Integer Para, TParaLines& Out);
    HFONT FontOf(const TRichCharFormat& F);
    // Advances of [From, To) of paragraph Para starting at x (tabs need it).
    void Advances(Integer Para, Integer From, Integer To, Integer X, std::vector<Integer>& Out);
    // The tallest ascent and height of the fonts of [From, To) of Para.
    void LineMetrics(Integer Para, Integer From, Integer To, Integer& Ascent, Integer& Height);
    // The line's advances, measured once (Para holds the line, Index is its
    // index there, Indent where the line starts).
    const std::vector<Integer>& LineAdvances(Integer Para, Integer Index, Integer Indent);
    void DropShapes();
    Integer LineAt(Integer Para, Integer Pos) const;

    TRichDocument& FDoc;
    Boolean FListen = true;
    HDC FDc = nullptr;
    Integer FDpi = 96;
    Integer FWidth = 0;
    DWORD FZoomNum = 1, FZoomDen = 1;
    std::vector<TParaLines> FParas;
    std::vector<Integer> FTops; // paragraph tops, then the total height
    std::vector<Integer> FFirstLine; // paragraph's first line index, then the count
    // paragraphs [FDirtyFrom, FDirtyTo) may need laying out; tops from
    // FTopsFrom on need summing again (past the end: all is current)
    Integer FDirtyFrom = 0, FDirtyTo = 0;
    Integer FTopsFrom = 0;
    // paragraphs laid out again in place, with their height and line count
    // before: the tops after them move only if those changed (typing in a
    // paragraph seldom changes them, and summing the tops of a long text
    // again would cost its length)
    struct TRecheck {
        Integer Para;
        Integer Height;
        std::size_t Lines;
    };
    std::vector<TRecheck> FRecheck;
    // how many laid-out paragraphs have each width, so the widest is known
    // without visiting them all after an edit
    std::map<Integer, Integer> FWidths;
    std::map<std::pair<String, std::uint64_t>, HFONT> FFonts;
    Int64 FLaidOut = 0;
    // advances kept in the lines' shapes, bounded so that scrolling through
    // a long text does not keep a copy of all of it
    std::size_t FShapedChars = 0;
    // how many characters to measure ahead when breaking the next line: a
    // little more than the last line held
    Integer FChunk = 128;
};

} // namespace velmora
