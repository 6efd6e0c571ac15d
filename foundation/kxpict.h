// The picture-mask engine: checks a picture's syntax, matches a text against
// it, rewrites the matched characters (case conversion, literals in the
// picture's own case) and, on request, completes an incomplete text with the
// literals that must follow.
//
// Picture characters: # digit, ? letter, & letter upper-cased, ~ letter
// lower-cased, ! any character upper-cased, @ any character, *[n] repetition
// of the next element, [..] optional group, {..} required group, "," between
// alternatives, ";" makes the next character a literal; anything else is a
// literal.
//
// A validator holds no reference to any control: create it for a picture,
// call it, free it.
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// The answer of a matching step. The last two are internal refinements that
// Picture reports as prComplete and prIncomplete.
enum TkxPicResult {
    prComplete,     // the text matches the whole picture
    prIncomplete,   // the text matches a beginning of the picture
    prEmpty,        // the text is empty
    prError,        // the text cannot match
    prSyntax,       // the picture is malformed
    prAmbiguous,    // complete, but optional parts could follow
    prIncompNoFill  // incomplete, and the next part is optional: nothing to fill in
};

// How deep groups and repetitions may nest (the whole picture is the first
// level). A deeper picture fails the syntax check.
inline constexpr Integer kxMaxPictureLevels = 255;

// One nesting level of the matcher.
struct TkxProcessData {
    Integer TermCh = 0;          // position in the picture where the level ends
    Boolean SkipAutoFill = false; // a space typed at the end matched a space literal here
};

class TkxPictureValidator : public TObject {
    VELMORA_CLASS(TkxPictureValidator, TObject)

public:
    TkxPictureValidator(const String& APic, Boolean AutoFill);
    ~TkxPictureValidator() override;

    // 0 after a successful syntax check, 1 when the picture failed it.
    Word Status = 0;
    // Flag word; bit 1 is auto-fill (the only bit read).
    Word Options = 0;
    // The picture.
    String Pic;

    Boolean isSyntaxError() const { return Status == 1; }

    // True when the picture is empty; otherwise unless Picture answers
    // prError, auto-filling when the options ask for it and SuppressFill is off.
    virtual Boolean IsValidInput(String& S, Boolean SuppressFill);
    // True when the picture is empty, or S (left untouched) is complete or empty.
    virtual Boolean IsValid(const String& S);
    // Matches Input against the picture; Input receives the rewritten (and,
    // with AutoFill, completed) text. Never answers prAmbiguous or prIncompNoFill.
    virtual TkxPicResult Picture(String& Input, Boolean AutoFill);

protected:
    // Working state of one call of Picture. Positions are 1-based and full
    // integers, so no length of text or picture can wrap them. The text
    // matched is the caller's own string, rewritten in place.
    String* Input = nullptr;
    Integer I = 0; // cursor into Pic
    Integer J = 0; // cursor into Input
    std::vector<TkxProcessData> ProcessArray;
    Integer ProcessLevel = -1;

    Integer GetTermCh() const { return ProcessArray[ProcessLevel].TermCh; }
    Boolean GetSkipAutoFill() const;
    void SetSkipAutoFill(Boolean Value);

private:
    // The compiled picture. Pic is a public field, so it is compiled again
    // whenever it no longer equals the text it was compiled from.
    void Compile();
    Boolean SamePicture() const;
    Boolean SyntaxCheck() const;
    Boolean CompileLinear();
    TkxPicResult Match();

    // A picture made only of single-character elements and optional groups
    // of them (no repetition, alternative, brace group or nesting), as most
    // phone, date and code pictures are, compiles to a flat list of atoms
    // that one loop walks; it answers exactly what the general matcher
    // below would. Every other picture goes to the general matcher.
    struct TAtom {
        Byte Kind;
        Char Lit;        // a literal: the picture's character
        Char LitUpper;   // and its ASCII upper case
        Integer First;   // the characters taken as typed: First to First + Span - 1
        Cardinal Span;
        Integer Close;   // an optional group: the index of its closing atom
        Integer Fill;    // literals from here on in the same level (what auto-fill appends)
        Integer Run;     // single-character atoms from here on in the same level
        Integer Chunk;   // the start of a run: its first chunk in FChunks (the others follow)
        Boolean RestOptional; // top level: only optional groups remain from here on
    };
    // Up to eight atoms of a run tested at once: character minus First, as a
    // 16-bit number, at most Limit (unused places take anything). The
    // second pair has the atoms in its last places, for the eight characters
    // that end where the chunk ends (when fewer than eight follow its start).
    struct alignas(16) TChunk {
        Word First[8];
        Word Limit[8];
        Word EndFirst[8];
        Word EndLimit[8];
        Integer Count;
    };
    std::vector<TChunk> FChunks;
    // A text whose characters are all taken as typed, as long as the picture
    // with every optional group up to some place and none after it, where
    // only optional groups remain (the whole picture, or the picture up to
    // any of its trailing optional groups, at any depth), is complete: the
    // matcher would take each of those groups, reach the end of the text
    // where nothing more is needed, and change nothing. Pictures of
    // single-character elements and optional groups have such shapes,
    // whether groups nest (the general matcher answers the rest) or not.
    // A shape is tested eight characters at a time from Offset, the last
    // eight ending where the text ends.
    struct alignas(16) TWholeChunk {
        Word First[8];
        Word Limit[8];
        Integer Offset;
    };
    std::vector<TWholeChunk> FWhole;
    // By the text's length, the chunks of its shape: From up to To in
    // FWhole (none when no shape has the length, or it is under eight);
    // further shapes of the same length follow from Next in FMoreShapes.
    struct TShape {
        const TWholeChunk* From = nullptr;
        const TWholeChunk* To = nullptr;
        Integer Next = -1;
    };
    std::vector<TShape> FShapes;
    std::vector<TShape> FMoreShapes;
    // The hot path is kept out of the library's exported symbols, so it
    // calls itself directly (and may inline) rather than through the
    // dynamic linker's indirection.
    [[gnu::visibility("hidden")]] Boolean CompleteAsTyped(const String& Text) const;
    [[gnu::visibility("hidden"), gnu::noinline]] TkxPicResult PictureMatch(String& Input, Boolean AutoFill);
    void AddShapes(Boolean Nested);
    void AddShapesLeavingGroupsOut(const std::vector<Boolean>& EndsHere, size_t Bound,
                                   std::vector<std::vector<Integer>>& Ranges);
    // Adds the shape of the first Length of Atoms to the alternatives of
    // its length: (from, to) pairs of places in FWhole.
    void AddShape(const std::vector<const TAtom*>& Atoms, Integer Length,
                  std::vector<std::vector<Integer>>& Ranges);
    [[gnu::visibility("hidden")]] TkxPicResult MatchLinear();
    // The characters some atom of a flat picture takes: ASCII by bit, and
    // whether characters above 128 are taken.
    void CompileOutsiders();
    [[gnu::visibility("hidden")]] Boolean HasOutsider(const String& Text) const;
    Boolean FRejectsOutsiders = false;
    std::array<UInt64, 2> FAccepts{};
    Boolean FAcceptsAbove128 = false;
    [[gnu::visibility("hidden")]] Integer MatchRun(const TAtom* A, Integer Pos, Integer Len);
    [[gnu::visibility("hidden")]] Boolean MatchAtom(const TAtom& A, Integer Pos, Integer Len);

    // The general matcher: walks the picture with the syntax of a level.
    Char PicAt(Integer K) const;
    void Write(Integer Pos, Char C);
    void Consume(Char C);
    TkxPicResult Process(Integer TermCh);
    TkxPicResult MatchLevel(Integer TermCh);
    TkxPicResult Scan();
    TkxPicResult Iteration();
    TkxPicResult Group();
    TkxPicResult CheckComplete(TkxPicResult R, Integer P, Integer T);
    Boolean IsOptionalParensGroup(Integer P, Integer Last);
    Integer CalcTerm();
    void ElementEnd(Integer& K, Integer T);
    void ToGroupEnd(Integer& K, Integer T) const;
    void ToParensEnd(Integer& K, Integer T);
    Boolean SkipToComma();
    // Puts the text back as the caller passed it.
    void Restore(Integer Length);

    String FCompiledPic;
    Boolean FCompiled = false;
    Boolean FSyntaxOk = false;
    Boolean FLinear = false;
    Boolean FHasRepeat = false;
    std::vector<TAtom> FAtoms;
    // Where the element at a position ends when its level runs to the end of
    // the picture (0 until asked); within any level that holds it whole, the
    // element ends there too.
    std::vector<Integer> FEnds;

    // The text of one call: the caller's characters, and the changes made to
    // them (position, character before), so that a failed completion or a
    // malformed shape can put the text back without having copied it.
    Char* FText = nullptr;
    Integer FTextLength = 0;
    Boolean FLogWrites = false;
    std::vector<std::pair<Integer, Char>> FUndo;
    // A copy IsValid matches on: the caller's text stays as it is. Kept
    // between calls so that its storage is reused.
    String FScratch;

    // Which text the matcher holds: every change a write makes gives it a new
    // number, and a stretch of matching that wrote but put every character
    // back (a failed alternative upper-cases a letter, the next one
    // lower-cases it again) gives it back the number it had before. Equal
    // numbers thus mean equal texts, and a number is never reused for
    // another text. FSeen marks the positions one such comparison looked at.
    UInt64 FState = 0;
    UInt64 FLastState = 0;
    std::vector<UInt64> FSeen;
    UInt64 FSeenMark = 0;
    // Whether the text is as it was when its number was State and the undo
    // log held Mark entries; if so, the entries since (which cancel out) are
    // dropped and State is the text's number again.
    Boolean Unchanged(size_t Mark, UInt64 State);
    // Whether the text is as it was when the undo log held Mark entries.
    Boolean SameTextAs(size_t Mark);
    // A digest of the text, kept up to date by every logged write: equal
    // texts have equal digests, so only texts with the digest of an earlier
    // one need comparing with it.
    UInt64 FDigest = 0;
    // Where a round of a counted repetition that consumed nothing began: the
    // text's digest and the undo log's length then.
    struct TRoundStart {
        Int64 Round;
        UInt64 Digest;
        size_t Mark;
    };
    // Memos of one matching pass of a picture with repetitions, so that a
    // check costs at most about the picture's length times the text's length
    // however deeply repetitions nest (each level would otherwise re-scan and
    // re-try all those inside it): where an element ends within a level's end
    // that cuts it short, and what a level starting at a picture and text
    // position answered when it consumed nothing and left the text as it
    // was (on the same text it answers the same again). Without repetitions
    // every level is entered at most once in a pass and needs no memo.
    struct TEmptyMatch {
        Integer TermCh;
        Integer EndI;
        UInt64 State;
        TkxPicResult Result;
    };
    std::unordered_map<UInt64, Integer> FTermMemo;
    std::unordered_map<UInt64, TEmptyMatch> FEmptyMatches;
};

Boolean IsNumber(Char C);
Boolean IsLetter(Char C);
// A letter, or any character above code 128.
Boolean IsIntlLetter(Char C);
Boolean IsComplete(TkxPicResult R);
Boolean IsIncomplete(TkxPicResult R);

} // namespace velmora
