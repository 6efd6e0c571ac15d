#include "foundation/kxpict.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// The matcher's own classifiers, inlined (the exported ones below may be
// interposed in a shared library, which keeps them out of line).
inline Boolean Digit(Char C) { return C >= u'0' && C <= u'9'; }
inline Boolean IntlLetter(Char C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C > 128;
}

// Literals compare after ASCII upper-casing: only a to z fold.
inline Char AsciiUpper(Char C) { return (C >= u'a' && C <= u'z') ? Char(C - 32) : C; }

inline UInt64 PairKey(Integer A, Integer B) { return UInt64(std::uint32_t(A)) << 32 | std::uint32_t(B); }

// A character at a position, spread over 64 bits (a text's digest is these
// of all its characters, exclusive-ored).
inline UInt64 Spread(Integer Pos, Char C) {
    UInt64 x = (UInt64(std::uint32_t(Pos)) << 16 | C) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

inline Boolean Complete(TkxPicResult R) { return R == prComplete || R == prAmbiguous; }
inline Boolean Incomplete(TkxPicResult R) { return R == prIncomplete || R == prIncompNoFill; }

Boolean IsSpecial(Char C) {
    switch (C) {
    case u'#': case u'?': case u'&': case u'~': case u'!': case u'@':
    case u'*': case u'{': case u'}': case u'[': case u']': case u',':
        return true;
    default:
        return false;
    }
}

// Locale-aware case conversion of one character: the first character of the
// converted one-character string. The conversion uses no locale's special
// rules, so ASCII characters convert as ASCII and need no call.
Char UpperOf(Char C) {
    if (C < 128) return AsciiUpper(C);
    const String s = AnsiUpperCase(String(1, C));
    return s.empty() ? C : s[0];
}

Char LowerOf(Char C) {
    if (C < 128) return (C >= u'A' && C <= u'Z') ? Char(C + 32) : C;
    const String s = AnsiLowerCase(String(1, C));
    return s.empty() ? C : s[0];
}

typedef Word TWords __attribute__((vector_size(16)));
typedef UInt64 TQuads __attribute__((vector_size(16)));

// Non-zero in the places of eight characters whose character minus First is
// above Limit: those not taken as typed.
inline TWords Outside(const Char* Text, const Word* First, const Word* Limit) {
    TWords chars, first, limit;
    std::memcpy(&chars, Text, sizeof chars);
    std::memcpy(&first, First, sizeof first);
    std::memcpy(&limit, Limit, sizeof limit);
#if defined(__SSE2__)
    // Subtracting the limit with saturation leaves a place non-zero exactly
    // when it is above, in one instruction.
    return TWords(_mm_subs_epu16(__m128i(chars - first), __m128i(limit)));
#else
    return TWords((chars - first) > limit);
#endif
}

inline Boolean NoneSet(TWords W) {
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_cmpeq_epi16(__m128i(W), _mm_setzero_si128())) == 0xFFFF;
#else
    UInt64 halves[2];
    std::memcpy(halves, &W, sizeof halves);
    return (halves[0] | halves[1]) == 0;
#endif
}

// Whether each of eight characters minus its First is at most its Limit.
inline Boolean AllTakenAsTyped(const Char* Text, const Word* First, const Word* Limit) {
    return NoneSet(Outside(Text, First, Limit));
}

// The bits in which eight characters at A differ from eight at B.
inline TQuads EightDiffer(const Char* A, const Char* B) {
    TQuads a, b;
    std::memcpy(&a, A, sizeof a);
    std::memcpy(&b, B, sizeof b);
    return a ^ b;
}

enum : Byte { akDigit, akLetter, akUpper, akLower, akAnyUpper, akAny, akLiteral, akGroup, akGroupEnd };

// How many matcher levels a picture needs at most: the whole picture, one
// per open group, and one per repetition for the element it repeats.
// Escapes are skipped; a closing character with no open group is a literal.
Integer NestingDepth(const String& pic) {
    std::vector<bool> open; // true: a group, false: a repetition awaiting its element
    Integer deepest = 1;
    const Integer len = Length(pic);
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
        if (Integer(open.size()) + 1 > deepest) deepest = Integer(open.size()) + 1;
        if (deepest > kxMaxPictureLevels) break;
    }
    return deepest;
}

} // namespace

Boolean IsNumber(Char C) { return Digit(C); }

Boolean IsLetter(Char C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

Boolean IsIntlLetter(Char C) { return IntlLetter(C); }

Boolean IsComplete(TkxPicResult R) { return Complete(R); }

Boolean IsIncomplete(TkxPicResult R) { return Incomplete(R); }

TkxPictureValidator::TkxPictureValidator(const String& APic, Boolean AutoFill)
    : Pic(APic), ProcessArray(kxMaxPictureLevels) {
    Status = 0;
    Options = AutoFill ? 5 : 4;
    String empty;
    if (Picture(empty, false) != prEmpty) Status = 1;
}

TkxPictureValidator::~TkxPictureValidator() = default;

inline Char TkxPictureValidator::PicAt(Integer K) const {
    return (K >= 1 && K <= Length(Pic)) ? Pic[K - 1] : Char(0);
}

Boolean TkxPictureValidator::GetSkipAutoFill() const { return ProcessArray[ProcessLevel].SkipAutoFill; }

void TkxPictureValidator::SetSkipAutoFill(Boolean Value) { ProcessArray[ProcessLevel].SkipAutoFill = Value; }

Boolean TkxPictureValidator::SyntaxCheck() const {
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
    if (brackets != 0 || braces != 0) return false;
    return NestingDepth(Pic) <= kxMaxPictureLevels;
}

inline Boolean TkxPictureValidator::SamePicture() const {
    const size_t n = Pic.size();
    if (n != FCompiledPic.size()) return false;
    const Char* a = Pic.data();
    const Char* b = FCompiledPic.data();
    if (n >= 8) {
        // Eight characters at a time, the last eight ending where the
        // pictures end.
        TQuads diff = EightDiffer(a + n - 8, b + n - 8);
        for (size_t k = 0; k + 8 < n; k += 8) diff |= EightDiffer(a + k, b + k);
        return (diff[0] | diff[1]) == 0;
    }
    for (size_t k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

void TkxPictureValidator::Compile() {
    FCompiledPic = Pic;
    FCompiled = true;
    FSyntaxOk = SyntaxCheck();
    FAtoms.clear();
    FWhole.clear();
    FShapes.clear();
    FMoreShapes.clear();
    FEnds.clear();
    FTermMemo.clear();
    FLinear = FSyntaxOk && CompileLinear();
    FRejectsOutsiders = false;
    if (FLinear) CompileOutsiders();
    if (!FLinear) FAtoms.clear();
    FHasRepeat = Pic.find(u'*') != String::npos;
    if (FSyntaxOk && !FLinear) FEnds.assign(size_t(Length(Pic)) + 2, 0);
}

Boolean TkxPictureValidator::CompileLinear() {
    const Integer len = Length(Pic);
    std::vector<Integer> open; // the atoms of the optional groups being read
    Boolean nested = false;
    for (Integer k = 1; k <= len; ++k) {
        TAtom a{akLiteral, 0, 0, 0, 0, 0, 0, 0, -1, false};
        switch (Pic[k - 1]) {
        case u'#': a.Kind = akDigit; break;
        case u'?': a.Kind = akLetter; break;
        case u'&': a.Kind = akUpper; break;
        case u'~': a.Kind = akLower; break;
        case u'!': a.Kind = akAnyUpper; break;
        case u'@': a.Kind = akAny; break;
        case u'[':
            nested = nested || !open.empty();
            a.Kind = akGroup;
            open.push_back(Integer(FAtoms.size()));
            break;
        case u']':
            if (open.empty()) return false;
            a.Kind = akGroupEnd;
            FAtoms[size_t(open.back())].Close = Integer(FAtoms.size());
            open.pop_back();
            break;
        case u'*': case u'{': case u'}': case u',':
            return false;
        case u';':
            ++k; // the syntax check keeps an escape off the picture's end
            a.Lit = Pic[k - 1];
            break;
        default:
            a.Lit = Pic[k - 1];
            break;
        }
        a.LitUpper = AsciiUpper(a.Lit);
        // The characters the atom takes unchanged, as one range: a digit;
        // a capital for a letter or an upper-cased letter; a small letter
        // for a lower-cased one; for an upper-cased character of any kind
        // all below the small letters; anything for "@"; the literal itself.
        switch (a.Kind) {
        case akDigit: a.First = u'0'; a.Span = 10; break;
        case akLetter: case akUpper: a.First = u'A'; a.Span = 26; break;
        case akLower: a.First = u'a'; a.Span = 26; break;
        case akAnyUpper: a.First = 0; a.Span = u'a'; break;
        case akAny: a.First = 0; a.Span = 0x10000; break;
        case akLiteral: a.First = a.Lit; a.Span = 1; break;
        default: break; // the group's own atoms decide
        }
        FAtoms.push_back(a);
    }
    if (!open.empty()) return false;
    AddShapes(nested);
    // Groups inside groups are left to the general matcher; their shapes
    // stand, as they do not depend on the matcher that answers the rest.
    if (nested) return false;
    Integer fill = 0, run = 0;
    Boolean restOptional = true, inGroup = false;
    for (size_t n = FAtoms.size(); n-- > 0;) {
        TAtom& a = FAtoms[n];
        fill = a.Kind == akLiteral ? fill + 1 : 0;
        a.Fill = fill;
        run = a.Kind == akGroup || a.Kind == akGroupEnd ? 0 : run + 1;
        a.Run = run;
        if (a.Kind == akGroupEnd) {
            inGroup = true;
        } else if (a.Kind == akGroup) {
            inGroup = false;
            a.RestOptional = restOptional;
        } else if (!inGroup) {
            restOptional = false;
        }
    }
    FChunks.clear();
    for (size_t n = 0; n < FAtoms.size();) {
        const Integer run = FAtoms[n].Run;
        if (run == 0) {
            FAtoms[n++].Chunk = -1;
            continue;
        }
        for (Integer k = 0; k < run; ++k) FAtoms[n + size_t(k)].Chunk = -1;
        for (Integer k = 0; k < run; k += 8) {
            TChunk c{};
            c.Count = std::min(8, run - k);
            for (Integer l = 0; l < 8; ++l) {
                c.First[l] = c.EndFirst[l] = 0;
                c.Limit[l] = c.EndLimit[l] = 0xFFFF;
            }
            for (Integer l = 0; l < c.Count; ++l) {
                const TAtom& a = FAtoms[n + size_t(k + l)];
                const Integer e = 8 - c.Count + l;
                c.First[l] = c.EndFirst[e] = Word(a.First);
                c.Limit[l] = c.EndLimit[e] = Word(a.Span - 1); // Span is 1 to 65536
            }
            FAtoms[n + size_t(k)].Chunk = Integer(FChunks.size());
            FChunks.push_back(c);
        }
        n += size_t(run);
    }
    return true;
}

namespace {

// Whether a text character the optional group's first atom F would take (as
// typed or rewritten) can lie in the range T takes as typed: then a text
// that leaves the group out may still have the matcher take the group.
Boolean MayTakeTheSame(Byte FKind, Char FLit, Integer TFirst, Cardinal TSpan) {
    const auto overlaps = [&](Integer From, Integer To) { // From to To inclusive
        return From < TFirst + Integer(TSpan) && To >= TFirst;
    };
    switch (FKind) {
    case akDigit: return overlaps(u'0', u'9');
    case akLiteral: {
        const Char upper = AsciiUpper(FLit);
        const Char lower = upper >= u'A' && upper <= u'Z' ? Char(upper + 32) : upper;
        // A space typed last stands for a literal.
        return overlaps(FLit, FLit) || overlaps(upper, upper) || overlaps(lower, lower) || overlaps(u' ', u' ');
    }
    case akLetter: case akUpper: case akLower:
        return overlaps(u'A', u'Z') || overlaps(u'a', u'z') || overlaps(129, 0xFFFF);
    default: return true;
    }
}

} // namespace

void TkxPictureValidator::CompileOutsiders() {
    // A character no atom of a flat picture takes can never be consumed, so
    // a text holding one is refused at once. Only where no atom rewrites a
    // character: the matcher would otherwise have rewritten those before
    // the refusal, and the answer includes the text.
    FRejectsOutsiders = false;
    FAccepts.fill(0);
    FAcceptsAbove128 = false;
    for (const TAtom& a : FAtoms) {
        switch (a.Kind) {
        case akDigit:
            for (Char c = u'0'; c <= u'9'; ++c) FAccepts[c / 64] |= UInt64(1) << (c % 64);
            break;
        case akLetter:
            for (Char c = u'A'; c <= u'Z'; ++c) FAccepts[c / 64] |= UInt64(1) << (c % 64);
            for (Char c = u'a'; c <= u'z'; ++c) FAccepts[c / 64] |= UInt64(1) << (c % 64);
            FAcceptsAbove128 = true; // every character above 128
            break;
        case akLiteral:
            if (AsciiUpper(a.Lit) != a.Lit || (a.Lit >= u'A' && a.Lit <= u'Z')) return; // rewritten by case
            if (a.Lit >= 128) return;
            FAccepts[a.Lit / 64] |= UInt64(1) << (a.Lit % 64);
            // A space typed last stands for a literal.
            FAccepts[0] |= UInt64(1) << u' ';
            break;
        case akGroup: case akGroupEnd: break;
        default: return; // rewrites, or takes anything
        }
    }
    FRejectsOutsiders = true;
}

Boolean TkxPictureValidator::HasOutsider(const String& Text) const {
    for (const Char c : Text) {
        if (c >= 128) {
            if (!FAcceptsAbove128 || c == 128) return true;
        } else if (!(FAccepts[c / 64] & (UInt64(1) << (c % 64)))) {
            return true;
        }
    }
    return false;
}

void TkxPictureValidator::AddShapes(Boolean Nested) {
    // A place is where a text may end complete when every single-character
    // atom after it lies in an optional group opened there or later: the
    // shape is every atom before it (each group before it taken). The
    // innermost group around each atom tells: from the end, the earliest
    // such group of all atoms after a place.
    std::vector<Integer> inner(FAtoms.size(), -1); // for an atom, the innermost group around it
    std::vector<Integer> open;
    for (size_t n = 0; n < FAtoms.size(); ++n) {
        if (FAtoms[n].Kind == akGroup) open.push_back(Integer(n));
        else if (FAtoms[n].Kind == akGroupEnd) open.pop_back();
        else inner[n] = open.empty() ? -1 : open.back();
    }
    std::vector<Boolean> endsHere(FAtoms.size(), false);
    Integer earliest = Integer(FAtoms.size());
    for (size_t n = FAtoms.size(); n-- > 0;) {
        if (FAtoms[n].Kind == akGroup) endsHere[n] = earliest >= Integer(n);
        else if (FAtoms[n].Kind != akGroupEnd) earliest = std::min(earliest, inner[n]);
    }
    std::vector<const TAtom*> taken;
    std::vector<Integer> ends; // the lengths of the shapes, shortest first
    for (size_t n = 0; n < FAtoms.size(); ++n) {
        if (endsHere[n]) ends.push_back(Integer(taken.size()));
        if (FAtoms[n].Kind != akGroup && FAtoms[n].Kind != akGroupEnd) taken.push_back(&FAtoms[n]);
    }
    // The whole picture first, then the longest of the others (a text is
    // most often short of its last optional parts) as long as they fit in
    // a bound: all of them would grow with the square of the picture. A
    // text of a shape left out goes to the matcher.
    std::vector<std::vector<Integer>> ranges; // by length: (from, to) pairs in FWhole
    AddShape(taken, Integer(taken.size()), ranges);
    const size_t bound = std::max<size_t>(FWhole.size() * 4, 64);
    for (size_t n = ends.size(); n-- > 0;)
        if (FWhole.size() + size_t(ends[n] + 7) / 8 <= bound) AddShape(taken, ends[n], ranges);
    if (!Nested) AddShapesLeavingGroupsOut(endsHere, bound, ranges);
    FShapes.assign(ranges.size(), TShape{});
    FMoreShapes.clear();
    for (size_t n = 0; n < ranges.size(); ++n) {
        const std::vector<Integer>& r = ranges[n];
        if (r.empty()) continue;
        FShapes[n] = TShape{FWhole.data() + r[0], FWhole.data() + r[1], r.size() > 2 ? Integer(FMoreShapes.size()) : -1};
        for (size_t k = 2; k < r.size(); k += 2)
            FMoreShapes.push_back(TShape{FWhole.data() + r[k], FWhole.data() + r[k + 1],
                                         k + 2 < r.size() ? Integer(FMoreShapes.size()) + 1 : -1});
    }
}

void TkxPictureValidator::AddShapesLeavingGroupsOut(const std::vector<Boolean>& EndsHere, size_t Bound,
                                                     std::vector<std::vector<Integer>>& Ranges) {
    // A picture of groups that do not nest: a text may also leave out
    // groups before the parts it needs ("1/5/2026" against
    // "#[#]/#[#]/##[##]"). The matcher leaves a group out when its first
    // atom does not take the character there, so a shape leaves a group out
    // only where what the shape takes there is nothing the group's first
    // atom would take. Shapes are tried with the fewest groups left out
    // first, within the same bound.
    // Few groups are common (a day, a month, an extension); the walk
    // branches at each, so longer lists of groups go to the matcher.
    const auto groups = std::count_if(FAtoms.begin(), FAtoms.end(), [](const TAtom& A) { return A.Kind == akGroup; });
    if (groups == 0 || groups > 12) return;
    struct TCandidate {
        std::vector<const TAtom*> Atoms;
        Integer Omitted;
    };
    std::vector<TCandidate> found;
    std::vector<const TAtom*> seq;
    std::vector<const TAtom*> pending; // first atoms of the groups left out since the last atom taken
    const size_t kMaxCandidates = 256;
    const auto clashes = [&](const TAtom& T) {
        for (const TAtom* f : pending)
            if (MayTakeTheSame(f->Kind, f->Lit, T.First, T.Span)) return true;
        return false;
    };
    // Recursion only at groups: the atoms between two groups go in a loop.
    std::function<void(size_t, Integer)> walk = [&](size_t n, Integer omitted) {
        const size_t depth = seq.size();
        const std::vector<const TAtom*> saved = pending;
        const auto unwind = [&] {
            seq.resize(depth);
            pending = saved;
        };
        for (;; ++n) {
            if (found.size() >= kMaxCandidates) return unwind();
            if (n == FAtoms.size() || (FAtoms[n].Kind == akGroup && EndsHere[n])) {
                if (omitted > 0) found.push_back(TCandidate{seq, omitted});
                if (n == FAtoms.size()) return unwind();
            }
            const TAtom& a = FAtoms[n];
            if (a.Kind == akGroup) break;
            if (clashes(a)) return unwind();
            pending.clear();
            seq.push_back(&a);
        }
        const TAtom& group = FAtoms[n];
        const size_t close = size_t(group.Close);
        if (close == n + 1) { // an empty group takes nothing either way
            walk(close + 1, omitted);
            return unwind();
        }
        // Taken: its atoms, the first of them what the groups left out meet.
        if (!clashes(FAtoms[n + 1])) {
            const std::vector<const TAtom*> before = pending;
            pending.clear();
            for (size_t k = n + 1; k < close; ++k) seq.push_back(&FAtoms[k]);
            walk(close + 1, omitted);
            seq.resize(seq.size() - (close - n - 1));
            pending = before;
        }
        // Left out.
        pending.push_back(&FAtoms[n + 1]);
        walk(close + 1, omitted + 1);
        unwind();
    };
    walk(0, 0);
    std::stable_sort(found.begin(), found.end(),
                     [](const TCandidate& A, const TCandidate& B) { return A.Omitted < B.Omitted; });
    for (const TCandidate& c : found) {
        const Integer length = Integer(c.Atoms.size());
        if (FWhole.size() + size_t(length + 7) / 8 > Bound) continue;
        AddShape(c.Atoms, length, Ranges);
    }
}

void TkxPictureValidator::AddShape(const std::vector<const TAtom*>& Atoms, Integer Length,
                                   std::vector<std::vector<Integer>>& Ranges) {
    if (Length < 8) return;
    if (Ranges.size() <= size_t(Length)) Ranges.resize(size_t(Length) + 1);
    std::vector<Integer>& alternatives = Ranges[size_t(Length)];
    std::vector<TWholeChunk> chunks;
    for (Integer k = 0; k < Length; k += 8) {
        TWholeChunk c{};
        c.Offset = std::min(k, Length - 8);
        for (Integer l = 0; l < 8; ++l) {
            const TAtom& a = *Atoms[size_t(c.Offset + l)];
            c.First[l] = Word(a.First);
            c.Limit[l] = Word(a.Span - 1);
        }
        chunks.push_back(c);
    }
    // A shape the length already has (places with only empty groups between
    // them, or groups left out that take what their neighbours take) is not
    // tested twice.
    const auto same = [](const TWholeChunk& A, const TWholeChunk& B) {
        return A.Offset == B.Offset && std::memcmp(A.First, B.First, sizeof A.First) == 0 &&
               std::memcmp(A.Limit, B.Limit, sizeof A.Limit) == 0;
    };
    for (size_t k = 0; k < alternatives.size(); k += 2) {
        const Integer from = alternatives[k];
        if (alternatives[k + 1] - from != Integer(chunks.size())) continue;
        Boolean equal = true;
        for (size_t l = 0; l < chunks.size() && equal; ++l) equal = same(FWhole[size_t(from) + l], chunks[l]);
        if (equal) return;
    }
    alternatives.push_back(Integer(FWhole.size()));
    FWhole.insert(FWhole.end(), chunks.begin(), chunks.end());
    alternatives.push_back(Integer(FWhole.size()));
}

inline void TkxPictureValidator::Write(Integer Pos, Char C) {
    Char& target = FText[Pos];
    if (target != C) {
        if (FLogWrites) {
            FUndo.emplace_back(Pos, target);
            FDigest ^= Spread(Pos, target) ^ Spread(Pos, C);
        }
        target = C;
        FState = ++FLastState;
    }
}

Boolean TkxPictureValidator::SameTextAs(size_t Mark) {
    // The general matcher logs every change, so the entries since Mark hold,
    // for each position changed, its character back then (in the first
    // entry for it). Looking costs no more than the writes it looks at did.
    ++FSeenMark;
    for (size_t n = Mark; n < FUndo.size(); ++n) {
        const auto [pos, before] = FUndo[n];
        if (FSeen[size_t(pos)] == FSeenMark) continue;
        FSeen[size_t(pos)] = FSeenMark;
        if (FText[pos] != before) return false;
    }
    return true;
}

Boolean TkxPictureValidator::Unchanged(size_t Mark, UInt64 State) {
    if (FState == State) return true;
    if (!SameTextAs(Mark)) return false;
    // The entries since cancel out: dropping them keeps them from being
    // looked at again.
    FUndo.resize(Mark);
    FState = State;
    return true;
}

inline void TkxPictureValidator::Consume(Char C) {
    Write(J - 1, C);
    ++J;
    ++I;
}

void TkxPictureValidator::Restore(Integer ALength) {
    for (size_t n = FUndo.size(); n-- > 0;) (*Input)[size_t(FUndo[n].first)] = FUndo[n].second;
    FUndo.clear();
    Input->resize(size_t(ALength));
}

Boolean TkxPictureValidator::IsValidInput(String& S, Boolean SuppressFill) {
    if (Pic.empty()) return true;
    const Boolean fill = (Options & 1) != 0 && !SuppressFill;
    return Picture(S, fill) != prError;
}

Boolean TkxPictureValidator::IsValid(const String& S) {
    if (Pic.empty()) return true;
    FScratch.assign(S);
    const TkxPicResult r = Picture(FScratch, false);
    return r == prComplete || r == prEmpty;
}

TkxPicResult TkxPictureValidator::Picture(String& AInput, Boolean AutoFill) {
    if (!FCompiled || !SamePicture()) Compile();
    if (!FSyntaxOk) return prSyntax;
    ProcessLevel = -1;
    if (ProcessArray.size() != size_t(kxMaxPictureLevels)) ProcessArray.assign(kxMaxPictureLevels, {});
    // Most checks are of a complete text as it stands; they are answered
    // here, and the matcher's longer frame is set up only for the others.
    if (CompleteAsTyped(AInput)) return prComplete;
    return PictureMatch(AInput, AutoFill);
}

inline Boolean TkxPictureValidator::CompleteAsTyped(const String& Text) const {
    const size_t n = Text.size();
    if (n >= FShapes.size()) return false;
    for (const TShape* shape = &FShapes[n];;) {
        const TWholeChunk* c = shape->From;
        const TWholeChunk* const end = shape->To;
        if (c == end) return false;
        // A complete text is the common case: every chunk is tested, and the
        // answer once.
        TWords outside = Outside(Text.data() + c->Offset, c->First, c->Limit);
        while (++c != end) outside |= Outside(Text.data() + c->Offset, c->First, c->Limit);
        if (NoneSet(outside)) return true;
        if (shape->Next < 0) return false;
        shape = &FMoreShapes[size_t(shape->Next)];
    }
}

TkxPicResult TkxPictureValidator::PictureMatch(String& AInput, Boolean AutoFill) {
    if (AInput.empty()) return prEmpty;
    if (FRejectsOutsiders && HasOutsider(AInput)) return prError;
    if (FLinear && !AutoFill) {
        // The common check: nothing to complete, nothing to put back.
        FText = AInput.data();
        FTextLength = Length(AInput);
        FLogWrites = false;
        TkxPicResult r = MatchLinear();
        if (r != prError && J <= FTextLength) r = prError;
        return r == prAmbiguous ? prComplete : r == prIncompNoFill ? prIncomplete : r;
    }

    Input = &AInput;
    struct Release {
        String*& input;
        ~Release() { input = nullptr; }
    } release{Input};
    const Integer originalLength = Length(AInput);
    // The general matcher may meet a malformed shape only matching tells and
    // must then leave the text alone; a completion that fails puts it back.
    FLogWrites = AutoFill || !FLinear;
    FUndo.clear();
    I = 1;
    J = 1;
    TkxPicResult r = Match();
    if (r == prSyntax) {
        Restore(originalLength);
        return prSyntax;
    }
    if (r != prError && J <= Length(AInput)) r = prError;

    if (r == prIncomplete && AutoFill) {
        Boolean appended = false;
        if (FLinear) {
            // The linear matcher leaves I at the atom where the text ran out.
            for (Integer k = 0, n = FAtoms[size_t(I)].Fill; k < n; ++k) AInput += FAtoms[size_t(I + k)].Lit;
            appended = FAtoms[size_t(I)].Fill > 0;
        } else {
            while (I <= Length(Pic) && !IsSpecial(Pic[I - 1])) {
                if (Pic[I - 1] == u';') ++I;
                if (I > Length(Pic)) break;
                AInput += Pic[I - 1];
                ++I;
                appended = true;
            }
        }
        I = 1;
        J = 1;
        if (appended) {
            TkxPicResult again = Match();
            // Text left over after the completed text is no match either.
            if (again != prError && again != prSyntax && J <= Length(AInput)) again = prError;
            if (again == prError || again == prSyntax) {
                r = prIncomplete;
                Restore(originalLength);
            } else {
                r = again;
            }
        }
    }

    if (r == prAmbiguous) r = prComplete;
    else if (r == prIncompNoFill) r = prIncomplete;
    return r;
}

TkxPicResult TkxPictureValidator::Match() {
    FText = Input->data();
    FTextLength = Length(*Input);
    if (FLinear) return MatchLinear();
    FEmptyMatches.clear();
    FDigest = 0;
    if (FSeen.size() < size_t(FTextLength)) FSeen.resize(size_t(FTextLength));
    return Process(Length(Pic) + 1);
}

inline Boolean TkxPictureValidator::MatchAtom(const TAtom& A, Integer Pos, Integer Len) {
    const Char c = FText[Pos];
    switch (A.Kind) {
    case akDigit: return Digit(c);
    case akLetter: return IntlLetter(c);
    case akUpper:
        if (!IntlLetter(c)) return false;
        Write(Pos, UpperOf(c));
        return true;
    case akLower:
        if (!IntlLetter(c)) return false;
        Write(Pos, LowerOf(c));
        return true;
    case akAnyUpper: Write(Pos, UpperOf(c)); return true;
    case akAny: return true;
    default:
        // A space typed last stands for the literal. (Only a level with
        // alternatives could read a character after that space, so the
        // flag that rule keeps is never needed here.)
        if (AsciiUpper(c) != A.LitUpper && !(c == u' ' && Pos == Len - 1)) return false;
        Write(Pos, A.Lit);
        return true;
    }
}

// Matches the run of single-character atoms at A against the text at Pos,
// which holds all of it: the position past the run, or -1 when a character
// fails. Eight characters at a time; the last chunk of a run takes the eight
// characters that end where it ends when fewer than eight follow its start.
// A chunk with a character not taken as typed, and what follows it, go one
// by one.
inline Integer TkxPictureValidator::MatchRun(const TAtom* A, Integer Pos, Integer Len) {
    const Char* const text = FText;
    const TAtom* const stop = A + A->Run;
    const TChunk* c = FChunks.data() + A->Chunk;
    const TChunk* const last = c + (A->Run - 1) / 8;
    for (;; ++c) {
        Boolean taken;
        if (Len - Pos >= 8) taken = AllTakenAsTyped(text + Pos, c->First, c->Limit);
        else if (Pos + c->Count >= 8) taken = AllTakenAsTyped(text + Pos + c->Count - 8, c->EndFirst, c->EndLimit);
        else taken = false;
        if (!taken) break;
        A += c->Count;
        Pos += c->Count;
        if (c == last) return Pos;
    }
    for (; A != stop; ++A, ++Pos)
        if (Cardinal(Integer(text[Pos]) - A->First) >= A->Span && !MatchAtom(*A, Pos, Len)) return -1;
    return Pos;
}

// The general matcher's steps for a picture of atoms: the whole picture is
// one level with one alternative and each optional group one level inside
// it. On an incomplete answer I holds the index of the atom where the text
// ran out (what auto-fill completes from); J is 1-based as elsewhere.
inline TkxPicResult TkxPictureValidator::MatchLinear() {
    const TAtom* const atoms = FAtoms.data();
    const TAtom* const end = atoms + FAtoms.size();
    const Char* const text = FText;
    const Integer len = FTextLength;
    // Whether the last element was an optional group that did not match:
    // the matcher's "incomplete, nothing to fill" state.
    Boolean skipped = false;
    Integer j = 0;
    for (const TAtom* a = atoms; a != end;) {
        if (a->Kind != akGroup) {
            // A run of single-character atoms the text covers goes in one
            // loop; most characters are taken as typed, with one range test.
            if (len - j >= a->Run) {
                j = MatchRun(a, j, len);
                if (j < 0) return prError;
                a += a->Run;
                skipped = false;
                continue;
            }
            // The text ends inside the run: its whole chunks still go
            // eight characters at a time.
            if (len - j >= 8) {
                const TChunk* c = FChunks.data() + a->Chunk;
                const TChunk* const last = c + (a->Run - 1) / 8;
                while (len - j >= 8 && c->Count == 8 && AllTakenAsTyped(text + j, c->First, c->Limit)) {
                    a += 8;
                    j += 8;
                    skipped = false;
                    if (c++ == last) break;
                }
            }
            for (;; ++a, ++j) {
                if (j >= len) {
                    // The text ran out: complete when only optional groups remain.
                    I = Integer(a - atoms);
                    J = j + 1;
                    return a->RestOptional ? prAmbiguous : skipped ? prIncompNoFill : prIncomplete;
                }
                if (Cardinal(Integer(text[j]) - a->First) >= a->Span && !MatchAtom(*a, j, len)) return prError;
                skipped = false;
            }
        }
        if (j >= len) {
            I = Integer(a - atoms);
            J = j + 1;
            return a->RestOptional ? prAmbiguous : skipped ? prIncompNoFill : prIncomplete;
        }
        // An optional group: all of it, or nothing (the characters it
        // rewrote before failing keep their new form); a text that runs out
        // inside it is incomplete.
        const TAtom* const close = atoms + a->Close;
        const TAtom* g = a + 1;
        Integer k = j;
        if (g != close && len - k >= g->Run) {
            k = MatchRun(g, k, len);
            g = k < 0 ? nullptr : close; // nullptr: the group failed
        }
        for (; g && g != close; ++g, ++k) {
            if (k >= len) {
                I = Integer(g - atoms);
                J = k + 1;
                return prIncomplete;
            }
            if (Cardinal(Integer(text[k]) - g->First) >= g->Span && !MatchAtom(*g, k, len)) break;
        }
        skipped = g != close;
        if (!skipped) j = k;
        a = close + 1;
    }
    J = j + 1;
    return skipped ? prAmbiguous : prComplete;
}

TkxPicResult TkxPictureValidator::Process(Integer TermCh) {
    if (!FHasRepeat) return MatchLevel(TermCh);
    const UInt64 key = PairKey(I, J);
    if (auto it = FEmptyMatches.find(key);
        it != FEmptyMatches.end() && it->second.TermCh == TermCh && it->second.State == FState) {
        I = it->second.EndI;
        return it->second.Result;
    }
    const Integer startJ = J;
    const UInt64 state = FState;
    const size_t mark = FUndo.size();
    const TkxPicResult r = MatchLevel(TermCh);
    if (J == startJ && Unchanged(mark, state)) FEmptyMatches[key] = TEmptyMatch{TermCh, I, state, r};
    return r;
}

TkxPicResult TkxPictureValidator::MatchLevel(Integer TermCh) {
    // The static syntax check keeps pictures within the stack; this guards
    // the stack against any shape that check did not foresee.
    if (ProcessLevel + 1 >= kxMaxPictureLevels) return prSyntax;
    ++ProcessLevel;
    ProcessArray[ProcessLevel] = TkxProcessData{TermCh, false};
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
            r = prIncomplete;
            J = incJ;
        }
        if (r == prError || r == prIncomplete) {
            TkxPicResult answer = r;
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
        if (hasIncomplete && r == prComplete) return prAmbiguous;
        return r;
    }
}

TkxPicResult TkxPictureValidator::Scan() {
    TkxPicResult s = prEmpty;
    const Integer term = GetTermCh();
    while (I < term && PicAt(I) != u',') {
        if (J > FTextLength) return CheckComplete(s, I, term);
        const Char c = FText[J - 1];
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
            const Boolean atEnd = J == FTextLength;
            if (AsciiUpper(c) == AsciiUpper(lit)) {
                if (c == u' ' && atEnd) SetSkipAutoFill(true);
            } else if (!(c == u' ' && atEnd && !GetSkipAutoFill())) {
                return prError;
            }
            Consume(lit);
            break;
        }
        }
        s = s == prAmbiguous ? prIncompNoFill : prIncomplete;
    }
    return s == prIncompNoFill ? prAmbiguous : prComplete;
}

TkxPicResult TkxPictureValidator::Iteration() {
    ++I; // past '*'
    Int64 count = 0;
    while (Digit(PicAt(I))) {
        count = count * 10 + (PicAt(I) - u'0');
        if (count > std::numeric_limits<Integer>::max()) count = std::numeric_limits<Integer>::max();
        ++I;
    }
    if (I > GetTermCh()) return prSyntax;
    const Integer k = I;
    const Integer e = CalcTerm();
    TkxPicResult r = prComplete;
    if (count > 0) {
        std::vector<TRoundStart> starts;
        for (Int64 round = 0; round < count; ++round) {
            I = k;
            const Integer jBefore = J;
            const UInt64 stateBefore = FState;
            const UInt64 digestBefore = FDigest;
            const size_t mark = FUndo.size();
            r = Process(e);
            if (!Complete(r)) {
                if (r == prEmpty) r = PicAt(I) == u'[' ? prComplete : prIncomplete;
                return r;
            }
            // A round that consumed nothing and left the text as it was
            // (whatever it rewrote on the way) would repeat itself exactly:
            // the remaining rounds answer the same.
            if (J == jBefore && Unchanged(mark, stateBefore)) break;
            if (J != jBefore) {
                starts.clear();
                continue;
            }
            // Rounds that consume nothing but rewrite (a letter beyond ASCII
            // whose case decides which alternative matches may flip at each
            // round) go from text to text: once a round ends with the text an
            // earlier one of them began with, the rounds from there repeat in
            // a cycle, and whole cycles can be left out.
            starts.push_back(TRoundStart{round, digestBefore, mark});
            for (const TRoundStart& s : starts) {
                if (s.Digest != FDigest || !SameTextAs(s.Mark)) continue;
                const Int64 period = round + 1 - s.Round;
                round += (count - round - 1) / period * period;
                starts.clear();
                break;
            }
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
    if (r == prEmpty || r == prError) r = prAmbiguous;
    I = e;
    return r;
}

TkxPicResult TkxPictureValidator::Group() {
    const Integer e = CalcTerm();
    ++I;
    const TkxPicResult r = Process(e - 1);
    if (!Incomplete(r)) I = e;
    return r;
}

Integer TkxPictureValidator::CalcTerm() {
    Integer k = I;
    ElementEnd(k, GetTermCh());
    return k;
}

void TkxPictureValidator::ElementEnd(Integer& K, Integer T) {
    if (K >= T) return;
    Integer& natural = FEnds[size_t(K)];
    if (natural == 0) {
        natural = K;
        ToGroupEnd(natural, Length(Pic) + 1);
    }
    if (natural <= T) {
        K = natural;
        return;
    }
    // The element runs past the level's end (brackets closed out of order):
    // it ends where that end cuts it.
    auto [it, added] = FTermMemo.try_emplace(PairKey(K, T), K);
    if (added) ToGroupEnd(it->second, T);
    K = it->second;
}

void TkxPictureValidator::ToGroupEnd(Integer& K, Integer T) const {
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

void TkxPictureValidator::ToParensEnd(Integer& K, Integer T) {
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
            ElementEnd(K, T);
            break;
        default: ++K; break;
        }
    } while (brackets != 0 || braces != 0);
}

Boolean TkxPictureValidator::SkipToComma() {
    const Integer term = GetTermCh();
    while (I < term && PicAt(I) != u',') ElementEnd(I, term);
    if (I < term && PicAt(I) == u',') ++I;
    return I < term;
}

TkxPicResult TkxPictureValidator::CheckComplete(TkxPicResult R, Integer P, Integer T) {
    if (!Incomplete(R)) return R;
    Integer k = P;
    while (k < T) {
        switch (PicAt(k)) {
        case u'[':
            ElementEnd(k, T); // an optional group is skipped
            break;
        case u'*':
            if (!Digit(PicAt(k + 1))) {
                ++k; // a repetition without count may be empty
                ElementEnd(k, T);
            } else if (k + 2 < T && PicAt(k + 2) == u'[') {
                k += 2; // a one-digit count of an optional group
                ElementEnd(k, T);
            } else {
                return R;
            }
            break;
        case u',':
            ToParensEnd(k, T); // the remaining alternatives are not needed
            break;
        case u'{': {
            Integer l = k;
            ElementEnd(l, T);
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

Boolean TkxPictureValidator::IsOptionalParensGroup(Integer P, Integer Last) {
    Integer s = P + 1;
    for (;;) {
        Integer l = s;
        while (l < Last && PicAt(l) != u',') ElementEnd(l, Last);
        if (l > Last) return false;
        // The alternative is s .. l-1; l (its comma or the closing brace) is
        // where the check stops, so its last element is examined too.
        if (CheckComplete(prIncomplete, s, l) == prAmbiguous) return true;
        s = l + 1;
        if (s > Last) return false;
    }
}

} // namespace velmora
