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

#include <unordered_map>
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
    // integers, so no length of text or picture can wrap them.
    String Input;
    Integer I = 0; // cursor into Pic
    Integer J = 0; // cursor into Input
    std::vector<TkxProcessData> ProcessArray;
    Integer ProcessLevel = -1;

    Integer GetTermCh() const { return ProcessArray[ProcessLevel].TermCh; }
    Boolean GetSkipAutoFill() const;
    void SetSkipAutoFill(Boolean Value);

private:
    Boolean SyntaxCheck();
    Char PicAt(Integer K) const;
    void Consume(Char C);
    TkxPicResult Process(Integer TermCh);
    TkxPicResult MatchLevel(Integer TermCh);
    TkxPicResult Scan();
    TkxPicResult Iteration();
    TkxPicResult Group();
    TkxPicResult CheckComplete(TkxPicResult R, Integer P, Integer T);
    Boolean IsOptionalParensGroup(Integer P, Integer Last);
    Integer CalcTerm() const;
    void ToGroupEnd(Integer& K, Integer T) const;
    void ToParensEnd(Integer& K, Integer T) const;
    Boolean SkipToComma();

    // Counts the characters Consume actually changed, so a repetition can tell
    // a round that left the text as it was.
    UInt64 FWrites = 0;
    // Memos of one matching pass, so that a check costs at most about the
    // picture's length times the text's length however deeply repetitions
    // nest (each level would otherwise re-scan and re-try all those inside
    // it): where the element at a position ends within a level's end, and
    // what a level starting at a picture and text position answered when it
    // consumed and changed nothing (it answers the same again).
    struct TEmptyMatch {
        Integer TermCh;
        Integer EndI;
        UInt64 Writes;
        TkxPicResult Result;
    };
    mutable std::unordered_map<UInt64, Integer> FTermMemo;
    std::unordered_map<UInt64, TEmptyMatch> FEmptyMatches;
    // The picture the last syntax check ran on, and its answer; Pic is a
    // public field, so the check runs again whenever it changed.
    String FCheckedPic;
    Boolean FCheckedOk = false;
    Boolean FChecked = false;
};

Boolean IsNumber(Char C);
Boolean IsLetter(Char C);
// A letter, or any character above code 128.
Boolean IsIntlLetter(Char C);
Boolean IsComplete(TkxPicResult R);
Boolean IsIncomplete(TkxPicResult R);

} // namespace velmora
