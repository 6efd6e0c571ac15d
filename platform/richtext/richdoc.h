// The rich text document: the text, its character formats in runs, one
// paragraph format per paragraph, one placeholder character per embedded
// object, the selection, the modified flag, a length limit, protected text
// and undo and redo of every text and format edit.
//
// Positions are 0-based character indexes into the text. A paragraph ends
// with a CR (a stored line break is a CR alone, never CR LF); the last
// paragraph has no CR, so "a\r" holds two paragraphs, the second empty. A
// paragraph's format belongs to its CR: deleting a CR joins two paragraphs
// under the format of the second. U+000B is a line break inside a
// paragraph; U+FFFC stands for an embedded object (picture or opaque object).
//
// Edits either come from the user (they respect protection and the limit,
// and can be undone) or are loads (whole-document replacements, which never
// ask about protection and empty the undo history).
#pragma once

#include "platform/graphics/color.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

inline constexpr Char RichObjectChar = 0xFFFC;
// The largest distance a paragraph format holds, in twips.
inline constexpr Integer RichMaxTwips = 0xFFFFFF;
inline constexpr Char RichLineBreakChar = 0x000B;

// A character format; Effects holds the CFE_ bits (see richedit_messages.h),
// colours are RGB values and meaningless while their automatic bit is set.
// Link is the address of link text (CFE_LINK); empty when the text is its
// own address.
struct TRichCharFormat {
    String Face = u"Arial";
    Integer Size = 200; // twips
    DWORD Effects = 0x40000000 | 0x04000000; // automatic colour and back colour
    COLORREF Color = 0;
    COLORREF BackColor = 0;
    Byte Charset = 0;
    Byte Pitch = 0; // pitch and family
    String Link;

    bool operator==(const TRichCharFormat&) const = default;
};

struct TRichParaFormat {
    Word Alignment = 1; // PFA_LEFT
    Integer StartIndent = 0;
    Integer RightIndent = 0;
    Integer Offset = 0;
    Integer SpaceBefore = 0;
    Integer SpaceAfter = 0;
    Integer LineSpacing = 0;
    Byte LineSpacingRule = 0;
    SmallInt TabCount = 0;
    Integer Tabs[32] = {};
    Word Numbering = 0;
    Word NumberingStart = 0;
    Word NumberingStyle = 0;
    Word NumberingTab = 0;

    bool operator==(const TRichParaFormat& o) const;
    // The same spacing has one form: rule 5 with 20, 30 or 40 twentieths is
    // rules 0, 1 and 2, which carry no value; tabs past TabCount are zero.
    void Normalize();
};

// An embedded object. A picture keeps its RTF control words (Header, e.g.
// "\dibitmap0\picw16\pich16") and its data bytes; any other object is kept as
// the RTF text of its group, which is written back as it was read.
struct TRichObject {
    enum TKind { okPicture, okOpaque };
    TKind Kind = okPicture;
    std::string Header;
    std::vector<Byte> Data;
    std::string Raw;

    bool operator==(const TRichObject&) const = default;
};

// Copies the members of Mask (CFM_ bits) from Src into Dst.
void ApplyCharFormat(TRichCharFormat& Dst, DWORD Mask, const TRichCharFormat& Src);
// The bits of Mask whose members A and B share.
DWORD AgreeingCharFormat(const TRichCharFormat& A, const TRichCharFormat& B, DWORD Mask);
// The same for paragraph formats (PFM_ bits); PFM_OFFSETINDENT makes
// Src's StartIndent an amount to add.
void ApplyParaFormat(TRichParaFormat& Dst, DWORD Mask, const TRichParaFormat& Src);
DWORD AgreeingParaFormat(const TRichParaFormat& A, const TRichParaFormat& B, DWORD Mask);

// The text of a document with a gap where the last edit was, so that
// typing in the middle of a long text moves only what lies between one edit
// and the next. Reading a range moves the gap out of it (to its nearer
// end); reading the whole closes the gap.
class TGapText {
public:
    Integer Size() const { return Integer(FBuf.size()) - (FGapEnd - FGapStart); }
    Boolean Empty() const { return Size() == 0; }
    Char At(Integer Pos) const { return FBuf[std::size_t(Pos < FGapStart ? Pos : Pos + FGapEnd - FGapStart)]; }
    std::u16string_view View(Integer Start, Integer End) const;
    const String& Whole() const;
    String Substr(Integer Start, Integer Count) const;
    void Replace(Integer Start, Integer Count, std::u16string_view S);
    void Append(const Char* S, std::size_t Count) { Replace(Size(), 0, std::u16string_view(S, Count)); }
    void Clear();
    std::size_t Capacity() const { return FBuf.capacity(); }
    bool operator==(const TGapText& O) const { return Whole() == O.Whole(); }

private:
    void MoveGap(Integer To) const;
    mutable String FBuf;
    mutable Integer FGapStart = 0, FGapEnd = 0;
};

// Characters of a document read by their document positions, over the
// range [Start, Start + View.size()) they were read for.
struct TTextWindow {
    std::u16string_view View;
    Integer Start = 0;
    Char operator[](Integer Pos) const { return View[std::size_t(Pos - Start)]; }
    const Char* Ptr(Integer Pos) const { return View.data() + (Pos - Start); }
};

class TRichDocument;

// A piece of a document, with its formats by value: what an edit removed
// (for undo) or what it puts in. ParaFormats holds the format of the
// paragraph each CR of Text ends, in order; Objects the object of each
// U+FFFC. LastPara is the format of the text after the last CR and counts
// only when a fragment replaces a whole document.
struct TRichFragment {
    struct TRun {
        Integer Start;
        TRichCharFormat Format;
    };
    String Text;
    std::vector<TRun> Runs; // first at 0 when Text is not empty
    std::vector<TRichParaFormat> ParaFormats;
    std::vector<TRichObject> Objects;
    TRichParaFormat LastPara;

    // Plain text in one format, paragraphs in Para: line breaks (CR LF, LF,
    // CR) become CRs.
    static TRichFragment FromText(const String& S, const TRichCharFormat& Format, const TRichParaFormat& Para);
};

class TRichDocument {
public:
    TRichDocument();
    TRichDocument(const TRichDocument&);
    TRichDocument& operator=(const TRichDocument&);
    ~TRichDocument();

    // ---- text. GetText gathers the whole text in one string (after an
    // edit in the middle that costs the text's length); what runs on every
    // key reads characters or a range.
    const String& GetText() const { return FText.Whole(); }
    Integer Length() const { return FText.Size(); }
    Char CharAt(Integer Pos) const { return FText.At(Pos); }
    // [Start, End), clamped to the text.
    TTextWindow TextWindow(Integer Start, Integer End) const;
    String GetTextRange(Integer Start, Integer End) const;

    // ---- paragraphs: count, the one holding Pos, their bounds (End is the
    // position of the CR, or the text's length for the last)
    Integer ParagraphCount() const { return Integer(FParaStarts.size()); }
    Integer ParagraphOf(Integer Pos) const;
    Integer ParagraphStart(Integer Index) const {
        return FParaStarts[std::size_t(Index)] + (std::size_t(Index) >= FParaShiftFrom ? FParaShift : 0);
    }
    Integer ParagraphEnd(Integer Index) const;
    const TRichParaFormat& ParaFormat(Integer Index) const;

    // ---- character formats
    const TRichCharFormat& CharFormatAt(Integer Pos) const; // of the character at Pos
    // The format typed text takes at Pos: the character's before it, else
    // the one at it, else the default format.
    const TRichCharFormat& InsertFormatAt(Integer Pos) const;
    struct TFormatRun {
        Integer Start;
        Integer End;
        const TRichCharFormat* Format;
    };
    // The runs that cover [Start, End), cut to it.
    std::vector<TFormatRun> Runs(Integer Start, Integer End) const;
    Integer RunCount() const { return Integer(FRuns.size()); }
    const TRichCharFormat& GetDefaultFormat() const { return FDefault; }
    void SetDefaultFormat(const TRichCharFormat& F);

    // ---- objects
    Integer ObjectCount() const { return Integer(FObjects.size()); }
    // The object whose placeholder is at Pos, or null.
    const TRichObject* ObjectAt(Integer Pos) const;
    Integer ObjectsIn(Integer Start, Integer End) const;

    // ---- pieces
    TRichFragment Fragment(Integer Start, Integer End) const;
    // The whole document as a fragment, LastPara included.
    TRichFragment Whole() const { return Fragment(0, Length()); }

    // ---- building (the RTF reader appends; no undo, no checks)
    void AppendText(const Char* S, std::size_t Count, const TRichCharFormat& Format);
    void AppendParagraph(const TRichParaFormat& Ended, const TRichCharFormat& Format);
    void AppendObject(TRichObject Object, const TRichCharFormat& Format);
    void SetLastParaFormat(const TRichParaFormat& F);
    // The format an empty document types with; nothing once it has text.
    void SetEmptyFormat(const TRichCharFormat& F);
    // Link text from Start to the end keeps no address: the RTF reader
    // learns only at a link's end that its address is its own text.
    void ClearLinkAddressFrom(Integer Start);
    void Clear();

    // ---- edits. User edits answer false when the change was refused
    // (protected text) and change nothing then; the limit cuts inserted text.
    enum TEditSource { esUser, esLoad };
    // Replaces [Start, End) by F. Truncated reports a cut at the limit.
    Boolean Replace(Integer Start, Integer End, const TRichFragment& F, TEditSource Source = esUser,
                    Boolean* Truncated = nullptr);
    Boolean ReplaceText(Integer Start, Integer End, const String& S, TEditSource Source = esUser,
                        Boolean* Truncated = nullptr);
    // The whole document becomes F (selection at the start, undo emptied).
    void Load(const TRichFragment& F);
    void Load(TRichDocument&& Doc);
    // Sets the members of Mask (CFM_ bits) over [Start, End).
    Boolean SetCharFormat(Integer Start, Integer End, DWORD Mask, const TRichCharFormat& F,
                          TEditSource Source = esUser);
    // The members of Mask agreeing across [Start, End) (the character
    // before Start for an empty range) and their values.
    DWORD GetCharFormat(Integer Start, Integer End, DWORD Mask, TRichCharFormat& F) const;
    // Sets the members of Mask (PFM_ bits) on every paragraph [Start, End]
    // touches.
    Boolean SetParaFormat(Integer Start, Integer End, DWORD Mask, const TRichParaFormat& F,
                          TEditSource Source = esUser);
    DWORD GetParaFormat(Integer Start, Integer End, DWORD Mask, TRichParaFormat& F) const;

    // ---- protection: a user edit of protected text first asks this (true
    // allows it); without a handler the edit is refused.
    using TProtectedQuery = std::function<Boolean(Integer Start, Integer End)>;
    TProtectedQuery OnProtected;
    // Whether changing [Start, End) touches protected text: a character of
    // the range, or for an insertion both neighbours.
    Boolean TouchesProtected(Integer Start, Integer End) const;

    // ---- layouts: told which paragraphs an edit replaced (the first, how
    // many it removed, how many now stand in their place), so they lay out
    // only those again. Not copied with the document.
    using TParagraphsChanged = std::function<void(Integer First, Integer Removed, Integer Added)>;
    TParagraphsChanged OnParagraphsChanged;
    // ---- limit (characters; the text never grows past it by an edit)
    Integer GetLimit() const { return FLimit; }
    void SetLimit(Integer Value) { FLimit = Value; }

    // ---- selection: the anchor stays, the caret moves
    Integer SelStart() const { return FAnchor < FCaret ? FAnchor : FCaret; }
    Integer SelEnd() const { return FAnchor < FCaret ? FCaret : FAnchor; }
    Integer GetAnchor() const { return FAnchor; }
    Integer GetCaret() const { return FCaret; }
    void SetSel(Integer Anchor, Integer Caret);

    Boolean GetModified() const { return FModified; }
    void SetModified(Boolean V) { FModified = V; }

    // ---- undo
    Boolean CanUndo() const { return !FUndo.empty(); }
    Boolean CanRedo() const { return !FRedo.empty(); }
    Boolean Undo();
    Boolean Redo();
    void EmptyUndo();
    // Typing merges into the step before it while this stays on.
    void SetTyping(Boolean V) { FTypingOpen = V; }
    Integer GetUndoLimit() const { return FUndoLimit; }
    void SetUndoLimit(Integer V);

    // Same text, formats, paragraph formats and objects (documents read in
    // two ways are compared so).
    bool SameContent(const TRichDocument& Other) const;

    // Bytes held by the model (text, runs, paragraphs, objects, formats).
    std::size_t MemoryUsed() const;

private:
    struct TRun {
        Integer Start;
        Integer Fmt;
    };
    struct TStep;
    Integer Intern(const TRichCharFormat& F);
    Integer InternPara(const TRichParaFormat& F);
    Integer RunIndexAt(Integer Pos) const;
    void SplitRunAt(Integer Pos);
    Boolean ShiftOnlyReplace(Integer start, Integer end, const TRichFragment& f);
    Integer RunStart(std::size_t Index) const {
        return FRuns[Index].Start + (Index >= FRunShiftFrom ? FRunShift : 0);
    }
    // Writes the pending moves into the tables (before any edit that
    // changes more than the places after it).
    void Settle();
    void MergeRuns(Integer From, Integer To);
    void RawReplace(Integer Start, Integer End, const TRichFragment& F);
    Boolean DoReplace(Integer Start, Integer End, const TRichFragment& F, TEditSource Source, Boolean* Truncated);
    void Record(std::unique_ptr<TStep> Step);
    Boolean Apply(TStep& Step);
    Boolean Allowed(Integer Start, Integer End, TEditSource Source);
    void ClampSel();

    TGapText FText;
    std::vector<TRun> FRuns;
    std::vector<Integer> FParaStarts;
    // Typing at one place moves every run and paragraph after it; the move
    // is kept pending here (added to the entries from the index on) and
    // only written out where the next edit needs it, so typing costs the
    // same in a long document as in a short one.
    std::size_t FRunShiftFrom = 0;
    Integer FRunShift = 0;
    std::size_t FParaShiftFrom = 0;
    Integer FParaShift = 0;
    std::vector<Integer> FParaFmts;
    std::vector<Integer> FObjectPos;
    std::vector<TRichObject> FObjects;
    std::vector<TRichCharFormat> FFormats;
    std::vector<TRichParaFormat> FParas;
    struct THash {
        std::size_t operator()(const TRichCharFormat& F) const;
    };
    std::unordered_map<TRichCharFormat, Integer, THash> FFormatIndex;
    TRichCharFormat FDefault;
    Integer FLimit = 0x7FFFFFFE;
    Integer FAnchor = 0;
    Integer FCaret = 0;
    Boolean FModified = false;
    std::vector<std::unique_ptr<TStep>> FUndo;
    std::vector<std::unique_ptr<TStep>> FRedo;
    Boolean FTypingOpen = false;
    Integer FUndoLimit = 100;
};

// The marker that leads paragraph Para: a bullet, or its number in the
// paragraph's kind and style ("" for none). A number counts the paragraphs
// of the same kind just before; a character sequence starts at the
// character NumberingStart holds.
String NumberingText(const TRichDocument& Doc, Integer Para);

// A document's characters by position, read one at a time: unlike GetText,
// reading them never gathers the text.
struct TRichChars {
    const TRichDocument& Doc;
    Char operator[](std::size_t Pos) const { return Doc.CharAt(Integer(Pos)); }
};

} // namespace velmora
