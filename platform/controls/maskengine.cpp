/*
 * Compiles an edit mask into a row of positions and reads, formats and edits texts against it.
 * SplitFields finds where the picture ends and Classify types each of its characters; the
 * TEditMask constructor turns these into FPositions, one entry for each shown character, with the
 * directives folded into flags and case. The text methods start from EmptyEditText or Normalize,
 * so an index in the edit text is also an index in FPositions. The editing methods change nothing
 * in the object: they return the new text, the caret and whether the input was accepted. The free
 * functions count mask offsets from 1 and text offsets from 0.
 */
#include "platform/controls/maskengine.h"

#include "platform/rtl/casing.h"

#include <algorithm>

namespace velmora {

namespace {

// The picture ends at the first field separator that is not escaped.
struct TMaskFields {
    Integer PictureEnd = 0; // 0-based index of the separator, or the mask length
    Boolean SaveLiterals = true;
    Char Blank = DefaultBlank;
};

TMaskFields SplitFields(const String& mask) {
    TMaskFields f;
    const Integer n = Integer(mask.size());
    Integer i = 0;
    while (i < n && mask[i] != MaskFieldSeparator) i += mask[i] == mDirLiteral ? 2 : 1;
    // An escape as the very last character steps i to n + 1, so the end is clamped to the mask
    // length.
    f.PictureEnd = std::min(i, n);
    if (i >= n) return f;
    // second field: the save flag; third: the blank character
    Integer j = i + 1;
    // Only the first character of the field counts, and an empty field keeps the literals saved.
    if (j < n && mask[j] != MaskFieldSeparator) f.SaveLiterals = mask[j] != MaskNoSave;
    while (j < n && mask[j] != MaskFieldSeparator) ++j;
    // With separators at 5 and 7, the flag is read at 6, j stops at 7 and the blank is the
    // character at 8. Without a third field the default blank stays.
    if (j + 1 < n) f.Blank = mask[j + 1];
    return f;
}

// The type of each character of the mask.
std::vector<TMaskCharType> Classify(const String& mask) {
    const Integer n = Integer(mask.size());
    // Everything starts as field text; the loops below overwrite the picture and the separators,
    // so what remains is the content of the later fields.
    std::vector<TMaskCharType> types(std::size_t(n), mcField);
    const Integer end = SplitFields(mask).PictureEnd;
    for (Integer i = 0; i < end; ++i) {
        const Char c = mask[i];
        switch (c) {
        case mDirLiteral:
            types[i] = mcDirective;
            // The escape takes the next character with it, so an escaped directive, mask character
            // or separator is a plain literal. The extra step keeps the loop from typing it again.
            if (i + 1 < end) types[++i] = mcLiteral;
            break;
        case mDirReverse:
        case mDirUpperCase:
        case mDirLowerCase:
            types[i] = mcDirective;
            break;
        case mMskTimeSeparator:
        case mMskDateSeparator:
            types[i] = mcIntlLiteral;
            break;
        case mMskAlpha:
        case mMskAlphaNum:
        case mMskAscii:
        case mMskNumeric:
            types[i] = mcMask;
            break;
        case mMskAlphaOpt:
        case mMskAlphaNumOpt:
        case mMskAsciiOpt:
        case mMskNumericOpt:
        case mMskNumSymOpt:
            types[i] = mcMaskOpt;
            break;
        default:
            types[i] = mcLiteral;
        }
    }
    for (Integer i = end; i < n; ++i)
        if (mask[i] == MaskFieldSeparator) types[i] = mcFieldSeparator;
    return types;
}

Boolean IsDigitChar(Char c) { return c >= u'0' && c <= u'9'; }

// Letters: ASCII letters, and beyond ASCII the characters that have a case.
Boolean IsAlphaChar(Char c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    // "é" differs from its upper case and counts as a letter; a Chinese character has no case and
    // does not.
    return AnsiUpperChar(c) != c || AnsiLowerChar(c) != c;
}

} // namespace

TMaskCharType MaskGetCharType(const String& EditMask, Integer MaskOffset) {
    // Mask offsets count from 1; anything outside the mask is mcNone.
    if (MaskOffset < 1 || MaskOffset > Integer(EditMask.size())) return mcNone;
    return Classify(EditMask)[std::size_t(MaskOffset - 1)];
}

TMaskDirectives MaskGetCurrentDirectives(const String& EditMask, Integer MaskOffset) {
    TMaskDirectives d;
    const auto types = Classify(EditMask);
    const Integer end = SplitFields(EditMask).PictureEnd;
    for (Integer i = 0; i < end; ++i) {
        if (types[i] != mcDirective) continue;
        // The reverse directive holds for the whole mask, so it is noted before the offset test,
        // wherever it stands. Case directives count only when they come before MaskOffset.
        if (EditMask[i] == mDirReverse) d.Include(mdReverseDir);
        if (i >= MaskOffset - 1) continue;
        if (EditMask[i] == mDirUpperCase) {
            d.Exclude(mdLowerCase).Include(mdUpperCase);
        } else if (EditMask[i] == mDirLowerCase) {
            // Lower case directly followed by upper case means no conversion at all. The second of
            // the pair is skipped, or it would switch upper case on.
            if (i + 1 < end && EditMask[i + 1] == mDirUpperCase) {
                d.Exclude(mdLowerCase).Exclude(mdUpperCase);
                ++i;
            } else {
                d.Exclude(mdUpperCase).Include(mdLowerCase);
            }
        }
    }
    // The type of the preceding character matters, not just its value: after two escape characters
    // in a row the second is itself a literal, so the third character is not escaped.
    if (MaskOffset >= 2 && MaskOffset <= end && types[MaskOffset - 1] == mcLiteral &&
        EditMask[MaskOffset - 2] == mDirLiteral && types[MaskOffset - 2] == mcDirective)
        d.Include(mdLiteralChar);
    return d;
}

Char MaskIntlLiteralToChar(Char IChar) {
    switch (IChar) {
    case mMskTimeSeparator:
        return FormatSettings.TimeSeparator;
    case mMskDateSeparator:
        return FormatSettings.DateSeparator;
    case mMskBlank:
        return u' ';
    default:
        return IChar;
    }
}

Integer MaskGetFldSeparator(const String& EditMask) {
    const Integer end = SplitFields(EditMask).PictureEnd;
    // PictureEnd counts from 0 and the result from 1, which leaves 0 free to mean no separator.
    return end < Integer(EditMask.size()) ? end + 1 : 0;
}

Boolean MaskGetMaskSave(const String& EditMask) { return SplitFields(EditMask).SaveLiterals; }

Char MaskGetMaskBlank(const String& EditMask) { return SplitFields(EditMask).Blank; }

Integer MaskOffsetToOffset(const String& EditMask, Integer MaskOffset) {
    const auto types = Classify(EditMask);
    const Integer end = SplitFields(EditMask).PictureEnd;
    if (MaskOffset < 1 || MaskOffset > end) return -1;
    // Directives take no room in the shown text and have no offset there. In a mask of one case
    // directive and two mask characters, offset 3 gives 1.
    if (types[MaskOffset - 1] == mcDirective) return -1;
    Integer pos = 0;
    for (Integer i = 0; i < MaskOffset - 1; ++i)
        if (types[i] != mcDirective) ++pos;
    return pos;
}

Integer OffsetToMaskOffset(const String& EditMask, Integer Offset) {
    const auto types = Classify(EditMask);
    const Integer end = SplitFields(EditMask).PictureEnd;
    Integer pos = 0;
    for (Integer i = 0; i < end; ++i) {
        if (types[i] == mcDirective) continue;
        // The reverse of MaskOffsetToOffset: in that same mask, text offset 1 gives 3. An offset
        // with no shown character gives 0.
        if (pos == Offset) return i + 1;
        ++pos;
    }
    return 0;
}

String FormatMaskText(const String& EditMask, const String& Value) { return TEditMask(EditMask).FormatText(Value); }

// ---- TEditMask

TEditMask::TEditMask(const String& EditMask, const TFormatSettings& Settings) {
    const TMaskFields f = SplitFields(EditMask);
    FBlank = f.Blank;
    FSaveLiterals = f.SaveLiterals;
    const auto types = Classify(EditMask);
    // The case in force runs along with the loop and is copied into each mask position it meets;
    // literals are not converted.
    TCase caseNow = caseNone;
    for (Integer i = 0; i < f.PictureEnd; ++i) {
        const Char c = EditMask[i];
        TPosition p;
        switch (types[i]) {
        case mcDirective:
            if (c == mDirReverse) FReversed = true;
            else if (c == mDirUpperCase) caseNow = caseUpper;
            else if (c == mDirLowerCase) {
                // The same pair rule as in MaskGetCurrentDirectives; the two must agree.
                if (i + 1 < f.PictureEnd && EditMask[i + 1] == mDirUpperCase) {
                    caseNow = caseNone;
                    ++i;
                } else {
                    caseNow = caseLower;
                }
            }
            // No position is added for a directive, which keeps the indexes of FPositions equal to
            // those of the edit text.
            continue;
        case mcIntlLiteral:
            // The separator is fixed here, so later changes to the format settings do not reach an
            // existing TEditMask.
            p.Literal = c == mMskTimeSeparator ? Settings.TimeSeparator : Settings.DateSeparator;
            break;
        case mcMask:
        case mcMaskOpt:
            p.Required = types[i] == mcMask;
            p.Case = caseNow;
            switch (c) {
            case mMskAlpha:
            case mMskAlphaOpt:
                p.Kind = kAlpha;
                break;
            case mMskAlphaNum:
            case mMskAlphaNumOpt:
                p.Kind = kAlphaNum;
                break;
            case mMskAscii:
            case mMskAsciiOpt:
                p.Kind = kAscii;
                break;
            case mMskNumeric:
            case mMskNumericOpt:
                p.Kind = kNumeric;
                break;
            default:
                p.Kind = kNumSym;
            }
            break;
        default: // a literal; an escaped one is taken as it is
            // The blank's mask character shows as a space unless it is escaped, when it shows as
            // itself. The type test tells a real escape from an escaped escape character.
            p.Literal = (c == mMskBlank && !(i > 0 && types[i - 1] == mcDirective && EditMask[i - 1] == mDirLiteral))
                            ? u' '
                            : c;
        }
        FPositions.push_back(p);
    }
}

Boolean TEditMask::IsLiteral(Integer Pos) const {
    // False outside the mask as well as on an edit position, so callers can pass the position
    // after the last one.
    return Pos >= 0 && Pos < Length() && FPositions[std::size_t(Pos)].Kind == kLiteral;
}

Char TEditMask::LiteralAt(Integer Pos) const { return IsLiteral(Pos) ? FPositions[std::size_t(Pos)].Literal : 0; }

Boolean TEditMask::IsRequired(Integer Pos) const {
    return Pos >= 0 && Pos < Length() && FPositions[std::size_t(Pos)].Required;
}

// Ch is both input and output: it is converted to the position's case only when it fits, and is
// left alone on refusal.
Boolean TEditMask::CharFits(Integer Pos, Char& Ch) const {
    if (Pos < 0 || Pos >= Length()) return false;
    const TPosition& p = FPositions[std::size_t(Pos)];
    Boolean fits = false;
    switch (p.Kind) {
    case kLiteral:
        return false;
    case kAlpha:
        fits = IsAlphaChar(Ch);
        break;
    case kAlphaNum:
        fits = IsAlphaChar(Ch) || IsDigitChar(Ch);
        break;
    case kAscii:
        // Takes anything from the space upward except the delete character, including characters
        // beyond ASCII.
        fits = Ch >= u' ' && Ch != 0x7F;
        break;
    case kNumeric:
        fits = IsDigitChar(Ch);
        break;
    case kNumSym:
        fits = IsDigitChar(Ch) || Ch == u'+' || Ch == u'-';
        break;
    }
    if (!fits) return false;
    if (p.Case == caseUpper) Ch = AnsiUpperChar(Ch);
    else if (p.Case == caseLower) Ch = AnsiLowerChar(Ch);
    return true;
}

String TEditMask::EmptyEditText() const {
    String s;
    s.reserve(FPositions.size());
    for (const TPosition& p : FPositions) s += p.Kind == kLiteral ? p.Literal : FBlank;
    return s;
}

String TEditMask::FormatText(const String& Value) const {
    // Walks the mask and the value side by side, giving each edit position one character of the
    // value. For two digits, a slash and two digits, "1234" becomes "12/34".
    String out = EmptyEditText();
    const Integer n = Length();
    const Integer len = Integer(Value.size());
    // One step of the walk: the value character for position p, if any.
    auto place = [&](Integer p, Integer& v, Integer step) {
        const TPosition& pos = FPositions[std::size_t(p)];
        const Boolean more = step > 0 ? v < len : v >= 0;
        if (pos.Kind == kLiteral) {
            // A literal uses up a value character only when literals are saved and the two match.
            // In the mask above "12/34" then fits exactly; with literals not saved its slash would
            // be put in the third digit's place.
            if (FSaveLiterals && more && Value[std::size_t(v)] == pos.Literal) v += step;
            return;
        }
        if (!more) return;
        Char ch = Value[std::size_t(v)];
        v += step;
        // A space or blank uses up its turn but leaves the position blank, so the characters after
        // it keep their places.
        if (ch == u' ' || ch == FBlank) return;
        Char conv = ch;
        // A character that does not fit is shown as it is rather than dropped, and FirstInvalidPos
        // reports it later.
        out[std::size_t(p)] = CharFits(p, conv) ? conv : ch;
    };
    // A reversed mask fills from the right: "12" in four digit positions takes the last two.
    // Characters left over are lost from the left end here, and from the right end otherwise.
    if (FReversed) {
        Integer v = len - 1;
        for (Integer p = n - 1; p >= 0; --p) place(p, v, -1);
    } else {
        Integer v = 0;
        for (Integer p = 0; p < n; ++p) place(p, v, 1);
    }
    return out;
}

String TEditMask::ExtractText(const String& EditText) const {
    const String s = Normalize(EditText);
    String out;
    for (Integer p = 0; p < Length(); ++p) {
        const TPosition& pos = FPositions[std::size_t(p)];
        if (pos.Kind == kLiteral) {
            if (FSaveLiterals) out += pos.Literal;
        } else {
            // Blanks become spaces instead of being left out, so the result has a character for
            // each edit position and FormatText can put it back in the same places.
            out += s[std::size_t(p)] == FBlank ? u' ' : s[std::size_t(p)];
        }
    }
    return out;
}

String TEditMask::EditChars(const String& EditText) const {
    const String s = Normalize(EditText);
    String out;
    // Unlike ExtractText, this leaves literals out whatever the save flag says, which is the form
    // FormatEditChars expects.
    for (Integer p = 0; p < Length(); ++p)
        if (!IsLiteral(p)) out += s[std::size_t(p)] == FBlank ? u' ' : s[std::size_t(p)];
    return out;
}

String TEditMask::FormatEditChars(const String& Chars) const {
    TEditMask slots = *this;
    // Works on a copy that does not save literals, so a typed character that happens to equal a
    // literal is not mistaken for it and skipped.
    slots.FSaveLiterals = false;
    return slots.FormatText(Chars);
}

String TEditMask::Normalize(const String& EditText) const {
    // Starting from the empty text sets the length and the literals: a short text is padded with
    // blanks, a long one is cut, and spaces turn into the blank.
    String out = EmptyEditText();
    for (Integer p = 0; p < Length() && p < Integer(EditText.size()); ++p)
        if (!IsLiteral(p)) out[std::size_t(p)] = EditText[std::size_t(p)] == u' ' ? FBlank : EditText[std::size_t(p)];
    return out;
}

Integer TEditMask::FirstInvalidPos(const String& EditText) const {
    const String s = Normalize(EditText);
    for (Integer p = 0; p < Length(); ++p) {
        if (IsLiteral(p)) continue;
        // A copy, since CharFits may change the case; a letter in the other case is therefore
        // valid here.
        Char c = s[std::size_t(p)];
        if (IsBlankChar(c)) {
            // A blank fails only where a character is required.
            if (IsRequired(p)) return p;
            continue;
        }
        if (!CharFits(p, c)) return p;
    }
    return -1;
}

Integer TEditMask::NextEditPos(Integer Pos) const {
    // Pos itself counts if it is an edit position. The result is Length() when none is left, which
    // callers use as the caret after the last character.
    Integer p = std::max(Pos, 0);
    while (p < Length() && IsLiteral(p)) ++p;
    return p;
}

Integer TEditMask::PrevEditPos(Integer Pos) const {
    // Starts one before Pos, so Pos itself never counts; the result is -1 when no edit position
    // comes before it.
    Integer p = std::min(Pos, Length()) - 1;
    while (p >= 0 && IsLiteral(p)) --p;
    return p;
}

String TEditMask::ClearRange(const String& EditText, Integer SelStart, Integer SelLength) const {
    String s = Normalize(EditText);
    const Integer from = std::clamp(SelStart, 0, Length());
    // A negative length counts as empty. The start is clamped first because std::clamp needs a
    // lower bound no greater than the upper.
    const Integer to = std::clamp(SelStart + std::max(SelLength, 0), from, Length());
    for (Integer p = from; p < to; ++p)
        if (!IsLiteral(p)) s[std::size_t(p)] = FBlank;
    return s;
}

TEditMask::TEditResult TEditMask::TypeChar(const String& EditText, Integer SelStart, Integer SelLength,
                                           Char Ch) const {
    TEditResult r;
    // Kept apart from the cleared text so that a refused character leaves the selected characters
    // untouched.
    const String before = Normalize(EditText);
    r.Text = before;
    r.Caret = std::clamp(SelStart, 0, Length());
    String s = ClearRange(before, SelStart, SelLength);
    const Integer start = r.Caret;
    // Typing the literal the caret stands before steps over it and still clears the selection.
    if (IsLiteral(start) && LiteralAt(start) == Ch) {
        r.Text = s;
        r.Caret = NextEditPos(start + 1);
        return r;
    }
    // A caret on a literal moves to the next edit position: "3" typed at 2 in "12/__" goes to 3,
    // giving "12/3_" with the caret at 4.
    const Integer p = NextEditPos(start);
    Char c = Ch;
    if (p >= Length()) {
        r.Accepted = false;
        return r;
    }
    // A space blanks an optional position whatever its kind; a required position takes it only if
    // CharFits does.
    if (c == u' ' && !IsRequired(p)) {
        c = FBlank;
    } else if (!CharFits(p, c)) {
        r.Accepted = false;
        return r;
    }
    // The character overwrites its position; nothing to the right is shifted.
    s[std::size_t(p)] = c;
    r.Text = s;
    r.Caret = NextEditPos(p + 1);
    return r;
}

TEditMask::TEditResult TEditMask::DeleteBack(const String& EditText, Integer SelStart, Integer SelLength) const {
    TEditResult r;
    r.Caret = std::clamp(SelStart, 0, Length());
    if (SelLength > 0) {
        r.Text = ClearRange(EditText, SelStart, SelLength);
        return r;
    }
    r.Text = Normalize(EditText);
    // Backspace blanks the nearest edit position before the caret and moves there: in "12/3_" with
    // the caret at 3 it steps over the slash and gives "1_/3_" with the caret at 1. With none
    // before it, nothing changes and the key still counts as accepted.
    const Integer p = PrevEditPos(r.Caret);
    if (p < 0) return r;
    r.Text[std::size_t(p)] = FBlank;
    r.Caret = p;
    return r;
}

TEditMask::TEditResult TEditMask::DeleteForward(const String& EditText, Integer SelStart,
                                                Integer SelLength) const {
    TEditResult r;
    r.Caret = std::clamp(SelStart, 0, Length());
    if (SelLength > 0) {
        r.Text = ClearRange(EditText, SelStart, SelLength);
        return r;
    }
    r.Text = Normalize(EditText);
    // The caret stays and later characters do not move up: "12/34" with the caret at 2 becomes
    // "12/_4".
    const Integer p = NextEditPos(r.Caret);
    if (p < Length()) r.Text[std::size_t(p)] = FBlank;
    return r;
}

TEditMask::TEditResult TEditMask::Paste(const String& EditText, Integer SelStart, Integer SelLength,
                                        const String& Value) const {
    TEditResult r;
    // The selection is cleared before the first character is tried, so it stays blank even if that
    // one is refused.
    r.Text = ClearRange(EditText, SelStart, SelLength);
    r.Caret = std::clamp(SelStart, 0, Length());
    for (Char ch : Value) {
        if (ch == u'\r' || ch == u'\n') break;
        // Each character is typed at the caret the last one left, so pasting follows the same
        // rules as typing: "1234" fills "__/__" as "12/34".
        TEditResult step = TypeChar(r.Text, r.Caret, 0, ch);
        if (!step.Accepted) {
            // Stops at the first misfit but keeps what came before it: "12x4" leaves "12/__",
            // marked as not accepted.
            r.Accepted = false;
            break;
        }
        r.Text = step.Text;
        r.Caret = step.Caret;
    }
    return r;
}

} // namespace velmora
