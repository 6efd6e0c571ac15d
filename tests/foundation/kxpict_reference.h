// The picture-mask engine as it was before pictures were compiled: it reads
// the picture character by character on every call and matches a copy of
// the text. Kept as the plain reference the compiled engine is checked
// against; it answers with the engine's own result type.
#pragma once

#include "foundation/kxpict.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace velmora::reference {

namespace picture_detail {

inline Boolean Digit(Char C) { return C >= u'0' && C <= u'9'; }
inline Boolean IntlLetter(Char C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C > 128;
}

// Literals compare after ASCII upper-casing: only a to z fold.
inline Char AsciiUpper(Char C) { return (C >= u'a' && C <= u'z') ? Char(C - 32) : C; }

// The cast to 32 bits before widening keeps a negative value from spilling sign bits into the
// other half of the key.
inline UInt64 PairKey(Integer A, Integer B) { return UInt64(std::uint32_t(A)) << 32 | std::uint32_t(B); }

inline Boolean Complete(TkxPicResult R) { return R == prComplete || R == prAmbiguous; }
inline Boolean Incomplete(TkxPicResult R) { return R == prIncomplete || R == prIncompNoFill; }

// The escape ';' is absent on purpose of the fill loop in Picture, which stops at these characters
// but steps over ';' and appends what follows it.
inline Boolean IsSpecial(Char C) {
    switch (C) {
    case u'#': case u'?': case u'&': case u'~': case u'!': case u'@':
    case u'*': case u'{': case u'}': case u'[': case u']': case u',':
        return true;
    default:
        return false;
    }
}

// Locale-aware case conversion of one character: the first character of the
// converted one-character string.
inline Char UpperOf(Char C) {
    const String s = AnsiUpperCase(String(1, C));
    return s.empty() ? C : s[0];
}

inline Char LowerOf(Char C) {
    const String s = AnsiLowerCase(String(1, C));
    return s.empty() ? C : s[0];
}

// How many matcher levels a picture needs at most: the whole picture, one
// per open group, and one per repetition for the element it repeats.
// Escapes are skipped; a closing character with no open group is a literal.
inline Integer NestingDepth(const String& pic) {
    std::vector<bool> open; // true: a group, false: a repetition awaiting its element
    Integer deepest = 1;
    const Integer len = Length(pic);
    // A finished element also finishes the repetitions waiting directly on it: in "**#" the '#'
    // removes both entries. The walk stops at an open group, which is not finished yet.
    auto endElement = [&open] {
        while (!open.empty() && !open.back()) open.pop_back();
    };
    for (Integer k = 1; k <= len; ++k) {
        const Char c = pic[k - 1];
        switch (c) {
        case u';':
            ++k;
            endElement();
            break;
        case u'*':
            while (k < len && Digit(pic[k])) ++k;
            open.push_back(false);
            break;
        case u'[':
        case u'{':
            open.push_back(true);
            break;
        case u']':
        case u'}': {
            bool hasGroup = false;
            for (bool g : open) hasGroup = hasGroup || g;
            // Pending repetitions above the innermost group are dropped with it. The closed group
            // is then itself an element, so endElement runs afterwards for a repetition in front
            // of it.
            if (hasGroup) {
                while (!open.back()) open.pop_back();
                open.pop_back();
            }
            endElement();
            break;
        }
        default:
            endElement();
            break;
        }
        // The extra one is the level of the whole picture: "*[#]" has two entries open at '[' and
        // so needs three levels.
        if (Integer(open.size()) + 1 > deepest) deepest = Integer(open.size()) + 1;
        // Leaves the loop as soon as the limit is passed. The caller compares against the limit
        // alone, and the stop keeps both the stack and the search for an open group short on huge
        // pictures.
        if (deepest > kxMaxPictureLevels) break;
    }
    return deepest;
}

} // namespace picture_detail

class TPictureReference {
public:
    TPictureReference(const String& APic, Boolean AutoFill);

    // Set by the constructor alone; a later change to Pic is noticed by SyntaxCheck but does not
    // update this field.
    Word Status = 0;
    // Bit 0 turns on auto-fill in IsValidInput; the constructor stores 5 with it and 4 without.
    Word Options = 0;
    String Pic;

    Boolean isSyntaxError() const { return Status == 1; }
    Boolean IsValidInput(String& S, Boolean SuppressFill);
    Boolean IsValid(const String& S);
    TkxPicResult Picture(String& Input, Boolean AutoFill);

private:
    String Input;
    Integer I = 0;
    // Both positions count from 1. J equal to Length(Input) + 1 means the text is used up.
    Integer J = 0;
    std::vector<TkxProcessData> ProcessArray;
    Integer ProcessLevel = -1;

    Integer GetTermCh() const { return ProcessArray[ProcessLevel].TermCh; }
    Boolean GetSkipAutoFill() const;
    void SetSkipAutoFill(Boolean Value);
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

    // Counts real changes to Input and is not reset, so an equal count at two moments means no
    // character was rewritten between them. Text appended by auto-fill is not counted, which is
    // why Picture clears FEmptyMatches itself.
    UInt64 FWrites = 0;
    struct TEmptyMatch {
        Integer TermCh;
        Integer EndI;
        UInt64 Writes;
        TkxPicResult Result;
    };
    // Element ends found by CalcTerm, keyed by start and bound. They depend on Pic alone, so they
    // survive the second pass of auto-fill but are dropped at the start of a new match.
    mutable std::unordered_map<UInt64, Integer> FTermMemo;
    // Answers of Process calls that neither moved J nor wrote. Nested repetitions ask the same
    // question at the same place again and again, and replaying the answer keeps their cost
    // bounded.
    std::unordered_map<UInt64, TEmptyMatch> FEmptyMatches;
    String FCheckedPic;
    Boolean FCheckedOk = false;
    Boolean FChecked = false;
};

using namespace picture_detail;

inline TPictureReference::TPictureReference(const String& APic, Boolean AutoFill)
    : Pic(APic), ProcessArray(kxMaxPictureLevels) {
    Status = 0;
    Options = AutoFill ? 5 : 4;
    String empty;
    // With an empty text Picture gets no further than the syntax check, so the answer is prEmpty
    // for a valid picture and prSyntax otherwise.
    if (Picture(empty, false) != prEmpty) Status = 1;
}

// Positions outside the picture give a zero character, so callers may look ahead past the end
// without a bounds check of their own.
inline Char TPictureReference::PicAt(Integer K) const {
    return (K >= 1 && K <= Length(Pic)) ? Pic[K - 1] : Char(0);
}

inline Boolean TPictureReference::GetSkipAutoFill() const { return ProcessArray[ProcessLevel].SkipAutoFill; }

inline void TPictureReference::SetSkipAutoFill(Boolean Value) { ProcessArray[ProcessLevel].SkipAutoFill = Value; }

inline Boolean TPictureReference::SyntaxCheck() {
    // Pic is public and may be edited in place, so the remembered verdict holds only while the
    // text equals the checked copy.
    if (FChecked && FCheckedPic == Pic) return FCheckedOk;
    FChecked = true;
    FCheckedPic = Pic;
    // Stored before the tests so that the early returns below are remembered as failures too.
    FCheckedOk = false;
    const Integer len = Length(Pic);
    if (len == 0) return false;
    Integer brackets = 0, braces = 0;
    for (Integer k = 0; k < len; ++k) {
        // An escape needs a character after it, and a repetition needs an
        // element: neither may end the picture. (";;" ends in an escaped
        // semicolon, which is a plain literal.)
        if (k == len - 1 && (Pic[k] == u';' || Pic[k] == u'*')) return false;
        switch (Pic[k]) {
        case u';': ++k; break;
        case u'[': ++brackets; break;
        case u']': --brackets; break;
        case u'{': ++braces; break;
        case u'}': --braces; break;
        default: break;
        }
    }
    // Only the totals must balance, not the order: "]#[" passes, and its leading ']' is matched as
    // a literal.
    if (brackets != 0 || braces != 0) return false;
    FCheckedOk = NestingDepth(Pic) <= kxMaxPictureLevels;
    return FCheckedOk;
}

inline void TPictureReference::Consume(Char C) {
    Char& target = Input[J - 1];
    if (target != C) {
        target = C;
        ++FWrites;
    }
    ++J;
    ++I;
}

inline Boolean TPictureReference::IsValidInput(String& S, Boolean SuppressFill) {
    if (Pic.empty()) return true;
    const Boolean fill = (Options & 1) != 0 && !SuppressFill;
    // Incomplete text passes here, unlike in IsValid, and S receives the rewritten and filled
    // text.
    return Picture(S, fill) != prError;
}

inline Boolean TPictureReference::IsValid(const String& S) {
    // Without this return Picture would answer prSyntax for an empty picture and the text would be
    // refused.
    if (Pic.empty()) return true;
    String copy = S;
    const TkxPicResult r = Picture(copy, false);
    return r == prComplete || r == prEmpty;
}

inline TkxPicResult TPictureReference::Picture(String& AInput, Boolean AutoFill) {
    const String original = AInput;
    Input = AInput;
    if (!SyntaxCheck()) return prSyntax;
    ProcessLevel = -1;
    if (ProcessArray.size() != size_t(kxMaxPictureLevels)) ProcessArray.assign(kxMaxPictureLevels, {});
    if (Input.empty()) return prEmpty;

    I = 1;
    J = 1;
    // Bounds are exclusive throughout: a level ends just before its term, here one past the last
    // picture character.
    const Integer picEnd = Length(Pic) + 1;
    FTermMemo.clear();
    FEmptyMatches.clear();
    TkxPicResult r = Process(picEnd);
    if (r == prSyntax) return prSyntax; // nested deeper than the level stack: text untouched
    // The picture may be satisfied before the text ends: "#" against "12" stops with J at 2, and
    // the leftover digit makes it an error.
    if (r != prError && J <= Length(Input)) r = prError;

    // prIncompNoFill is left out here: after an open repetition or an unmatched optional group the
    // user may still type something other than the next literal.
    if (r == prIncomplete && AutoFill) {
        Boolean appended = false;
        while (I <= Length(Pic) && !IsSpecial(Pic[I - 1])) {
            if (Pic[I - 1] == u';') ++I;
            if (I > Length(Pic)) break;
            Input += Pic[I - 1];
            ++I;
            appended = true;
        }
        I = 1;
        J = 1;
        if (appended) {
            FEmptyMatches.clear(); // the text grew
            // The longer text is matched again from the start, because an earlier element may take
            // the new characters. With "*#2a" and "1 ", the first pass turns the space into '2'
            // and 'a' is appended; now "*#" takes both digits, '2' meets 'a' and fails, so the
            // original "1 " is restored.
            TkxPicResult again = Process(picEnd);
            // Text left over after the completed text is no match either.
            if (again != prError && again != prSyntax && J <= Length(Input)) again = prError;
            if (again == prError || again == prSyntax) {
                r = prIncomplete;
                Input = original;
            } else {
                r = again;
            }
        }
    }

    // The two finer results serve the matcher only; callers see them folded into prComplete and
    // prIncomplete.
    if (r == prAmbiguous) r = prComplete;
    else if (r == prIncompNoFill) r = prIncomplete;
    AInput = Input;
    return r;
}

inline TkxPicResult TPictureReference::Process(Integer TermCh) {
    const UInt64 key = PairKey(I, J);
    if (auto it = FEmptyMatches.find(key);
        it != FEmptyMatches.end() && it->second.TermCh == TermCh && it->second.Writes == FWrites) {
        I = it->second.EndI;
        return it->second.Result;
    }
    const Integer startJ = J;
    const UInt64 writes = FWrites;
    const TkxPicResult r = MatchLevel(TermCh);
    // J alone is not enough: a failed alternative can rewrite a letter and still rewind J. When
    // neither changed, the end position in the picture and the result describe the call fully.
    if (J == startJ && FWrites == writes) FEmptyMatches[key] = TEmptyMatch{TermCh, I, writes, r};
    return r;
}

inline TkxPicResult TPictureReference::MatchLevel(Integer TermCh) {
    // The static syntax check keeps pictures within the stack; this guards
    // the stack against any shape that check did not foresee.
    if (ProcessLevel + 1 >= kxMaxPictureLevels) return prSyntax;
    ++ProcessLevel;
    ProcessArray[ProcessLevel] = TkxProcessData{TermCh, false};
    // The level is released by the destructor, so each return below leaves ProcessLevel as it was
    // on entry.
    struct CloseLevel {
        Integer& level;
        ~CloseLevel() { --level; }
    } close{ProcessLevel};

    Boolean hasIncomplete = false;
    Integer incI = 0, incJ = 0;
    Integer oldI = I;
    const Integer oldJ = J;
    for (;;) {
        TkxPicResult r = Scan();
        // An earlier alternative that went further wins over a shorter complete one.
        if (Complete(r) && hasIncomplete && incJ > J) {
            // For "{##-##,#}" and "12" the first alternative stops with J at 3 and the second
            // completes with J at 2, so the answer becomes incomplete. The branch below then tries
            // what alternatives remain and restores incI.
            r = prIncomplete;
            J = incJ;
        }
        if (r == prError || r == prIncomplete) {
            TkxPicResult answer = r;
            // Only the first incomplete alternative is remembered; its picture position is where
            // auto-fill will continue.
            if (!hasIncomplete && r == prIncomplete) {
                hasIncomplete = true;
                incI = I;
                incJ = J;
            }
            I = oldI;
            J = oldJ;
            if (!SkipToComma()) {
                if (hasIncomplete) {
                    answer = prIncomplete;
                    I = incI;
                    J = incJ;
                }
                return answer;
            }
            oldI = I;
            continue;
        }
        // An earlier alternative could still be completed by more typing, so the match is complete
        // but not final.
        if (hasIncomplete && r == prComplete) return prAmbiguous;
        return r;
    }
}

inline TkxPicResult TPictureReference::Scan() {
    TkxPicResult s = prEmpty;
    const Integer term = GetTermCh();
    while (I < term && PicAt(I) != u',') {
        // The text is used up. If nothing was matched in this alternative yet, s is still prEmpty
        // and is handed back as it is.
        if (J > Length(Input)) return CheckComplete(s, I, term);
        const Char c = Input[J - 1];
        switch (PicAt(I)) {
        case u'#':
            if (!Digit(c)) return prError;
            Consume(c);
            break;
        case u'?':
            if (!IntlLetter(c)) return prError;
            Consume(c);
            break;
        case u'&':
            if (!IntlLetter(c)) return prError;
            Consume(UpperOf(c));
            break;
        case u'~':
            if (!IntlLetter(c)) return prError;
            Consume(LowerOf(c));
            break;
        case u'!':
            Consume(UpperOf(c));
            break;
        case u'@':
            Consume(c);
            break;
        case u'*':
            s = Iteration();
            if (!Complete(s)) return s;
            break;
        case u'{':
            s = Group();
            if (!Complete(s)) return s;
            break;
        case u'[':
            s = Group();
            if (Incomplete(s) || s == prSyntax) return s;
            if (s == prError) s = prAmbiguous; // the optional group did not match
            break;
        default: {
            if (PicAt(I) == u';') ++I;
            if (I > Length(Pic)) return prError;
            const Char lit = Pic[I - 1];
            const Boolean atEnd = J == Length(Input);
            if (AsciiUpper(c) == AsciiUpper(lit)) {
                // The flag belongs to the level and outlives a failed alternative. With "{a b,ax}"
                // and "a " the space matches the first alternative, so the second may not turn it
                // into 'x', and the text stays "a ".
                if (c == u' ' && atEnd) SetSkipAutoFill(true);
            } else if (!(c == u' ' && atEnd && !GetSkipAutoFill())) {
                return prError;
            }
            Consume(lit);
            break;
        }
        }
        // After an ambiguous element the state forbids filling until another element matches:
        // "*#-" with "12" gets no hyphen.
        s = s == prAmbiguous ? prIncompNoFill : prIncomplete;
    }
    return s == prIncompNoFill ? prAmbiguous : prComplete;
}

inline TkxPicResult TPictureReference::Iteration() {
    ++I; // past '*'
    Int64 count = 0;
    while (Digit(PicAt(I))) {
        count = count * 10 + (PicAt(I) - u'0');
        // Clamping after each digit keeps the next multiplication by ten within Int64.
        if (count > std::numeric_limits<Integer>::max()) count = std::numeric_limits<Integer>::max();
        ++I;
    }
    if (I > GetTermCh()) return prSyntax;
    const Integer k = I;
    const Integer e = CalcTerm();
    TkxPicResult r = prComplete;
    // A written count of zero takes the same path as no count, so "*0#" repeats freely.
    if (count > 0) {
        for (Int64 round = 0; round < count; ++round) {
            I = k;
            const Integer jBefore = J;
            const UInt64 writesBefore = FWrites;
            r = Process(e);
            if (!Complete(r)) {
                // The text ended before this round began. An optional group needs nothing more,
                // but "*3#" with "12" still lacks a digit.
                if (r == prEmpty) r = PicAt(I) == u'[' ? prComplete : prIncomplete;
                return r;
            }
            // A round that consumed and changed nothing would repeat itself
            // exactly: the remaining rounds answer the same.
            if (J == jBefore && FWrites == writesBefore) break;
        }
        I = e;
        return r;
    }
    Integer jBefore;
    do {
        I = k;
        jBefore = J;
        r = Process(e);
    } while (J != jBefore && Complete(r));
    // A round that fails ends the repetition without failing it, since zero rounds are allowed;
    // MatchLevel has already put J back.
    if (r == prEmpty || r == prError) r = prAmbiguous;
    I = e;
    return r;
}

inline TkxPicResult TPictureReference::Group() {
    const Integer e = CalcTerm();
    ++I;
    const TkxPicResult r = Process(e - 1);
    if (!Incomplete(r)) I = e;
    return r;
}

inline Integer TPictureReference::CalcTerm() const {
    const Integer term = GetTermCh();
    auto [it, added] = FTermMemo.try_emplace(PairKey(I, term), I);
    if (added) ToGroupEnd(it->second, term);
    return it->second;
}

// Moves K past one element: a character, an escape pair, a whole group, or a repetition with what
// it repeats. From 1 in "[#]" it reaches 4. An escape can carry K beyond T, so callers compare
// with less-than rather than equality.
inline void TPictureReference::ToGroupEnd(Integer& K, Integer T) const {
    Integer brackets = 0, braces = 0;
    do {
        if (K >= T) return;
        switch (PicAt(K)) {
        case u'[': ++brackets; ++K; break;
        case u']': --brackets; ++K; break;
        case u'{': ++braces; ++K; break;
        case u'}': --braces; ++K; break;
        case u';': K += 2; break;
        case u'*':
            ++K;
            while (Digit(PicAt(K))) ++K;
            ToGroupEnd(K, T);
            break;
        default: ++K; break;
        }
    } while (brackets > 0 || braces > 0);
}

// Starts with one brace counted as open, as if already inside a group, and so runs from a comma
// past the remaining alternatives or to T.
inline void TPictureReference::ToParensEnd(Integer& K, Integer T) const {
    Integer brackets = 0, braces = 1;
    do {
        if (K >= T) return;
        switch (PicAt(K)) {
        case u'[': ++brackets; ++K; break;
        case u']': --brackets; ++K; break;
        case u'{': ++braces; ++K; break;
        case u'}': --braces; ++K; break;
        case u';': K += 2; break;
        case u'*':
            ++K;
            while (Digit(PicAt(K))) ++K;
            ToGroupEnd(K, T);
            break;
        default: ++K; break;
        }
    } while (brackets != 0 || braces != 0);
}

inline Boolean TPictureReference::SkipToComma() {
    const Integer term = GetTermCh();
    while (I < term && PicAt(I) != u',') ToGroupEnd(I, term);
    if (I < term && PicAt(I) == u',') ++I;
    // False when the level has nothing left after the comma, or no comma was found.
    return I < term;
}

// Decides whether the text may stop at P: the rest up to T must be skippable. For "##[:##]" and
// "12" the optional group is skipped from 3 to 8, which is T, and the answer is prAmbiguous.
inline TkxPicResult TPictureReference::CheckComplete(TkxPicResult R, Integer P, Integer T) {
    if (!Incomplete(R)) return R;
    Integer k = P;
    while (k < T) {
        switch (PicAt(k)) {
        case u'[':
            ToGroupEnd(k, T); // an optional group is skipped
            break;
        case u'*':
            if (!Digit(PicAt(k + 1))) {
                ++k; // a repetition without count may be empty
                ToGroupEnd(k, T);
            } else if (k + 2 < T && PicAt(k + 2) == u'[') {
                k += 2; // a one-digit count of an optional group
                ToGroupEnd(k, T);
            } else {
                return R;
            }
            break;
        case u',':
            ToParensEnd(k, T); // the remaining alternatives are not needed
            break;
        case u'{': {
            Integer l = k;
            ToGroupEnd(l, T);
            if (!IsOptionalParensGroup(k, l - 1)) return R;
            k = l;
            break;
        }
        default:
            return R; // a required element remains
        }
    }
    return prAmbiguous;
}

// P is the opening brace and Last the closing one. One alternative that can be empty is enough: in
// "#{-#,}" the first needs a hyphen, but the empty one before the brace qualifies.
inline Boolean TPictureReference::IsOptionalParensGroup(Integer P, Integer Last) {
    Integer s = P + 1;
    for (;;) {
        Integer l = s;
        while (l < Last && PicAt(l) != u',') ToGroupEnd(l, Last);
        if (l > Last) return false;
        // The alternative is s .. l-1; l (its comma or the closing brace) is
        // where the check stops, so its last element is examined too.
        if (CheckComplete(prIncomplete, s, l) == prAmbiguous) return true;
        s = l + 1;
        // Equality must go on: s at Last is an empty final alternative.
        if (s > Last) return false;
    }
}

} // namespace velmora::reference
