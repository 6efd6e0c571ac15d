// Text encodings: conversions between the platform's UTF-16 strings and bytes
// in a code page, byte-order marks (preambles) and their detection.
//
// The standard encodings are static instances owned by the class (ANSI,
// ASCII, UTF7, UTF8, Unicode, BigEndianUnicode, Default); they are never
// freed by callers. GetEncoding(CodePage) and Clone() answer new objects the
// caller owns.
//
// ANSI is code page 1252 by default; SetDefaultAnsiCodePage switches it to
// another single-byte page (28591 Latin-1, 20127 ASCII). Characters a code
// page cannot represent become '?'. Malformed input decodes to U+FFFD.
//
// Default is the encoding text files get when none is named. On this build it
// is UTF-8 WITHOUT a byte-order mark: it reads and writes every character, and
// plain ASCII text is byte for byte what an ANSI file would hold. (UTF8 is the
// same encoding with the EF BB BF preamble.)
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <string_view>

namespace velmora {

class TEncoding : public TObject {
    VELMORA_CLASS(TEncoding, TObject)
public:
    TBytes GetBytes(const String& S) const;
    // CharCount characters of S from CharIndex (0-based).
    TBytes GetBytes(const String& S, Integer CharIndex, Integer CharCount) const;
    Integer GetByteCount(const String& S) const;
    String GetString(const TBytes& Bytes) const;
    // ByteCount bytes of Bytes from ByteIndex (0-based).
    String GetString(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const;
    String GetString(const Byte* Bytes, size_t ByteCount) const;
    Integer GetCharCount(const TBytes& Bytes) const;
    Integer GetCharCount(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const;

    // The byte-order mark files in this encoding start with (may be empty).
    virtual TBytes GetPreamble() const = 0;
    virtual Integer GetCodePage() const = 0;
    virtual String GetEncodingName() const = 0;
    virtual Boolean GetIsSingleByte() const { return false; }
    // A new encoding object of the same kind; the caller owns it.
    virtual TEncoding* Clone() const = 0;

    static TEncoding* ANSI();
    static TEncoding* ASCII();
    static TEncoding* UTF7();
    static TEncoding* UTF8();
    static TEncoding* Unicode();          // UTF-16 little-endian
    static TEncoding* BigEndianUnicode(); // UTF-16 big-endian
    static TEncoding* Default();          // UTF-8 without a byte-order mark, see above

    // The code page ANSI converts with: 1252 (default), 28591 or 20127.
    // Anything else raises EEncodingError.
    static void SetDefaultAnsiCodePage(Integer CodePage);
    static Integer GetDefaultAnsiCodePage();

    // A new encoding for a code page (1252, 28591, 20127, 65000, 65001, 1200,
    // 1201); the caller owns it. Unknown code pages raise EEncodingError.
    static TEncoding* GetEncoding(Integer CodePage);
    // True for the class's own instances, which callers must not free.
    static Boolean IsStandardEncoding(const TEncoding* AEncoding);

    // Detects the encoding of Buffer from its byte-order mark and answers the
    // length of that mark. With AEncoding null, a UTF-8, UTF-16 LE or UTF-16 BE
    // mark sets it; without a mark it becomes ADefaultEncoding and the answer
    // is 0. With AEncoding given, the answer is the length of its own mark when
    // Buffer starts with it, else 0.
    static Integer GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding);
    static Integer GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding, TEncoding* ADefaultEncoding);

    static TBytes Convert(const TEncoding* Source, const TEncoding* Destination, const TBytes& Bytes);
    static TBytes Convert(const TEncoding* Source, const TEncoding* Destination, const TBytes& Bytes,
                          Integer StartIndex, Integer Count);

protected:
    constexpr TEncoding() = default;
    // Append the encoded form of Chars to Out / the decoded form of Bytes.
    virtual void Encode(std::u16string_view Chars, TBytes& Out) const = 0;
    virtual void Decode(const Byte* Bytes, size_t Count, String& Out) const = 0;
};

// Whether Count bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values past U+10FFFF): exactly the bytes that decode and encode back
// unchanged. Readers that guess a text's encoding take it as UTF-8 then.
Boolean IsValidUtf8(const Byte* Data, size_t Count);

// A single-byte code page: 1252 (Windows Western), 28591 (ISO Latin-1) or
// 20127 (US-ASCII).
class TMBCSEncoding : public TEncoding {
    VELMORA_CLASS(TMBCSEncoding, TEncoding)
public:
    constexpr explicit TMBCSEncoding(Integer CodePage) : FCodePage(CheckedCodePage(CodePage)) {}

    TBytes GetPreamble() const override { return {}; }
    Integer GetCodePage() const override { return FCodePage; }
    String GetEncodingName() const override;
    Boolean GetIsSingleByte() const override { return true; }
    TEncoding* Clone() const override { return new TMBCSEncoding(FCodePage); }

protected:
    void Encode(std::u16string_view Chars, TBytes& Out) const override;
    void Decode(const Byte* Bytes, size_t Count, String& Out) const override;

private:
    static constexpr Integer CheckedCodePage(Integer CodePage) {
        if (CodePage != 1252 && CodePage != 28591 && CodePage != 20127) RaiseUnsupportedCodePage(CodePage);
        return CodePage;
    }
    [[noreturn]] static void RaiseUnsupportedCodePage(Integer CodePage);

    Integer FCodePage;
};

// UTF-7 (code page 65000). Letters, digits, the characters '(),-./:? and
// blanks are written directly, everything else in modified base64.
class TUTF7Encoding : public TEncoding {
    VELMORA_CLASS(TUTF7Encoding, TEncoding)
public:
    constexpr TUTF7Encoding() = default;

    TBytes GetPreamble() const override { return {}; }
    Integer GetCodePage() const override { return 65000; }
    String GetEncodingName() const override { return u"Unicode (UTF-7)"; }
    TEncoding* Clone() const override { return new TUTF7Encoding(); }

protected:
    void Encode(std::u16string_view Chars, TBytes& Out) const override;
    void Decode(const Byte* Bytes, size_t Count, String& Out) const override;
};

// UTF-8 (code page 65001); with or without the EF BB BF preamble.
class TUTF8Encoding : public TEncoding {
    VELMORA_CLASS(TUTF8Encoding, TEncoding)
public:
    constexpr explicit TUTF8Encoding(Boolean WithPreamble = true) : FWithPreamble(WithPreamble) {}

    TBytes GetPreamble() const override;
    Integer GetCodePage() const override { return 65001; }
    String GetEncodingName() const override { return u"Unicode (UTF-8)"; }
    TEncoding* Clone() const override { return new TUTF8Encoding(FWithPreamble); }

protected:
    void Encode(std::u16string_view Chars, TBytes& Out) const override;
    void Decode(const Byte* Bytes, size_t Count, String& Out) const override;

private:
    Boolean FWithPreamble;
};

// UTF-16 little-endian (code page 1200), preamble FF FE.
class TUnicodeEncoding : public TEncoding {
    VELMORA_CLASS(TUnicodeEncoding, TEncoding)
public:
    constexpr TUnicodeEncoding() = default;

    TBytes GetPreamble() const override { return {0xFF, 0xFE}; }
    Integer GetCodePage() const override { return 1200; }
    String GetEncodingName() const override { return u"Unicode"; }
    TEncoding* Clone() const override { return new TUnicodeEncoding(); }

protected:
    void Encode(std::u16string_view Chars, TBytes& Out) const override;
    void Decode(const Byte* Bytes, size_t Count, String& Out) const override;
};

// UTF-16 big-endian (code page 1201), preamble FE FF.
class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
    VELMORA_CLASS(TBigEndianUnicodeEncoding, TUnicodeEncoding)
public:
    constexpr TBigEndianUnicodeEncoding() = default;

    TBytes GetPreamble() const override { return {0xFE, 0xFF}; }
    Integer GetCodePage() const override { return 1201; }
    String GetEncodingName() const override { return u"Unicode (Big-Endian)"; }
    TEncoding* Clone() const override { return new TBigEndianUnicodeEncoding(); }

protected:
    void Encode(std::u16string_view Chars, TBytes& Out) const override;
    void Decode(const Byte* Bytes, size_t Count, String& Out) const override;
};

} // namespace velmora
