// The edit-mask language of the masked edit: parsing a mask, the text a mask
// shows while editing (EditText) and the value it stands for (Text), what a
// typed, deleted or pasted character does, and validation.
//
// A mask has up to three fields separated by ';': the picture, the
// save-literals flag ('0' keeps only the typed characters in Text, anything
// else keeps the literals too; the default) and the blank character shown in
// empty positions (default '_'). Picture characters:
//   !   optional characters are leading blanks (the value is right-aligned)
//   >   upper case from here on      <   lower case from here on
//   <>  no case conversion           \   the next character is a literal
//   L   a letter (required)          l   a letter (optional)
//   A   a letter or digit (required) a   a letter or digit (optional)
//   C   any character (required)     c   any character (optional)
//   0   a digit (required)           9   a digit (optional)
//   #   a digit or sign (optional)
//   :   the locale's time separator  /   the locale's date separator
//   _   a blank                      any other character: itself
// Each character of the picture except the directives (! > < \) is one
// position of the edit text: a literal or an edit position.
//
// Offsets into a mask (MaskOffset) are 1-based as the string routines';
// positions in an edit text are 0-based as a selection start.
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/types.h"

#include <vector>

namespace velmora {

inline constexpr Char MaskFieldSeparator = u';';
inline constexpr Char MaskNoSave = u'0';
inline constexpr Char DefaultBlank = u'_';

inline constexpr Char mDirReverse = u'!';
inline constexpr Char mDirUpperCase = u'>';
inline constexpr Char mDirLowerCase = u'<';
inline constexpr Char mDirLiteral = u'\\';
inline constexpr Char mMskAlpha = u'L';
inline constexpr Char mMskAlphaOpt = u'l';
inline constexpr Char mMskAlphaNum = u'A';
inline constexpr Char mMskAlphaNumOpt = u'a';
inline constexpr Char mMskAscii = u'C';
inline constexpr Char mMskAsciiOpt = u'c';
inline constexpr Char mMskNumeric = u'0';
inline constexpr Char mMskNumericOpt = u'9';
inline constexpr Char mMskNumSymOpt = u'#';
inline constexpr Char mMskTimeSeparator = u':';
inline constexpr Char mMskDateSeparator = u'/';
inline constexpr Char mMskBlank = u'_';

enum TMaskCharType { mcNone, mcLiteral, mcIntlLiteral, mcDirective, mcMask, mcMaskOpt, mcFieldSeparator, mcField };
enum TMaskDirective { mdReverseDir, mdUpperCase, mdLowerCase, mdLiteralChar };
using TMaskDirectives = TSet<TMaskDirective>;

// What the character at MaskOffset is (mcNone outside the mask).
TMaskCharType MaskGetCharType(const String& EditMask, Integer MaskOffset);
// The directives in force at MaskOffset.
TMaskDirectives MaskGetCurrentDirectives(const String& EditMask, Integer MaskOffset);
// ':' and '/' as the locale's separators, '_' as a blank; others unchanged.
Char MaskIntlLiteralToChar(Char IChar);
// The offset of the first field separator, 0 when there is none.
Integer MaskGetFldSeparator(const String& EditMask);
// Whether Text keeps the mask's literals.
Boolean MaskGetMaskSave(const String& EditMask);
Char MaskGetMaskBlank(const String& EditMask);
// Between a mask offset and the 0-based edit-text position it stands for
// (-1 for a directive or an offset outside the picture).
Integer MaskOffsetToOffset(const String& EditMask, Integer MaskOffset);
// The mask offset of an edit-text position, 0 when there is none.
Integer OffsetToMaskOffset(const String& EditMask, Integer Offset);
// Value (a Text: with literals when the mask saves them) as the mask shows it.
String FormatMaskText(const String& EditMask, const String& Value);

// A parsed mask and the edits it allows.
class TEditMask {
public:
    TEditMask() = default;
    explicit TEditMask(const String& EditMask, const TFormatSettings& Settings = FormatSettings);

    Boolean IsMasked() const { return !FPositions.empty(); }
    // Characters in the edit text.
    Integer Length() const { return Integer(FPositions.size()); }
    Char Blank() const { return FBlank; }
    Boolean SavesLiterals() const { return FSaveLiterals; }
    Boolean IsReversed() const { return FReversed; }
    Boolean IsLiteral(Integer Pos) const;
    Char LiteralAt(Integer Pos) const;
    Boolean IsRequired(Integer Pos) const;
    // Whether Ch may stand at the edit position Pos; converts its case as
    // the mask asks.
    Boolean CharFits(Integer Pos, Char& Ch) const;

    // The edit text with every edit position blank.
    String EmptyEditText() const;
    // A Text as the edit text (literals placed, blanks where the value has
    // spaces or ends; right-aligned with '!').
    String FormatText(const String& Value) const;
    // The Text of an edit text: blanks as spaces, literals only when saved.
    String ExtractText(const String& EditText) const;
    // The characters of the edit positions only (blanks as spaces), and
    // back: such characters into the edit positions (right-aligned with '!').
    // A mask change carries the typed characters over this way.
    String EditChars(const String& EditText) const;
    String FormatEditChars(const String& Chars) const;
    // Any string as an edit text: cut or padded to the mask's length with
    // the literals in place.
    String Normalize(const String& EditText) const;
    // The first position whose character is missing (required and blank) or
    // does not fit; -1 when the edit text is complete.
    Integer FirstInvalidPos(const String& EditText) const;

    // The first edit position at or after Pos (Length() when none).
    Integer NextEditPos(Integer Pos) const;
    // The last edit position before Pos (-1 when none).
    Integer PrevEditPos(Integer Pos) const;

    struct TEditResult {
        String Text;
        Integer Caret = 0;
        // False when a character did not fit (the caller beeps).
        Boolean Accepted = true;
    };
    // A character typed over the selection: the selection is blanked and
    // the character goes into the next edit position, the caret past it and
    // past the literals that follow. Typing the literal at the caret steps
    // over it.
    TEditResult TypeChar(const String& EditText, Integer SelStart, Integer SelLength, Char Ch) const;
    // Backspace: blanks the selection, or the edit position before the caret.
    TEditResult DeleteBack(const String& EditText, Integer SelStart, Integer SelLength) const;
    // Delete: blanks the selection, or the edit position at the caret.
    TEditResult DeleteForward(const String& EditText, Integer SelStart, Integer SelLength) const;
    // Pasted text typed over the selection, stopping at the first character
    // that does not fit.
    TEditResult Paste(const String& EditText, Integer SelStart, Integer SelLength, const String& Value) const;
    // The selection blanked.
    String ClearRange(const String& EditText, Integer SelStart, Integer SelLength) const;

private:
    enum TKind : Byte { kLiteral, kAlpha, kAlphaNum, kAscii, kNumeric, kNumSym };
    enum TCase : Byte { caseNone, caseUpper, caseLower };
    struct TPosition {
        TKind Kind = kLiteral;
        Boolean Required = false;
        TCase Case = caseNone;
        Char Literal = 0;
    };
    Boolean IsBlankChar(Char C) const { return C == FBlank || C == u' '; }

    std::vector<TPosition> FPositions;
    Char FBlank = DefaultBlank;
    Boolean FSaveLiterals = true;
    Boolean FReversed = false;
};

} // namespace velmora
