// Text encodings and the string lists' text forms: the input is bytes to
// decode and, read as UTF-8, the items of a list with a delimiter and a
// quote character. What an encoding decodes it writes back and reads the
// same (the single-byte code pages byte for byte); a list's text,
// delimited text and files read back into the same items.
#include "fuzz/fuzz.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <memory>
#include <vector>

using namespace velmora;
using fuzz::Utf8;

namespace {

std::vector<String> Items(const TStringList& L) {
    std::vector<String> v;
    for (Integer i = 0; i < L.GetCount(); ++i) v.push_back(L.Get(i));
    return v;
}

void CheckEncodings(const TBytes& Bytes) {
    // every character has a form in these: what they read, they write and
    // read again unchanged
    for (TEncoding* e : {TEncoding::UTF8(), TEncoding::UTF7(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
        const String s = e->GetString(Bytes);
        if (e == TEncoding::UTF8() && HasUnpairedSurrogate(s)) fuzz::Fail("UTF-8 read a lone surrogate");
        VELMORA_FUZZ_CHECK(e->GetString(e->GetBytes(s)) == s, Utf8(e->GetEncodingName()));
    }
    // UTF-16 and the single-byte pages give every byte back
    for (Integer cp : {1252, 28591}) {
        std::unique_ptr<TEncoding> e(TEncoding::GetEncoding(cp));
        VELMORA_FUZZ_CHECK(e->GetBytes(e->GetString(Bytes)) == Bytes, std::to_string(cp));
    }
    if (Bytes.size() % 2 == 0)
        VELMORA_FUZZ_CHECK(TEncoding::Unicode()->GetBytes(TEncoding::Unicode()->GetString(Bytes)) == Bytes, "UTF-16");
    VELMORA_FUZZ_CHECK(IsValidUtf8(Bytes.data(), Bytes.size()) ==
                           (TEncoding::UTF8()->GetBytes(TEncoding::UTF8()->GetString(Bytes)) == Bytes),
                       "the UTF-8 check");
    TEncoding* found = nullptr;
    const Integer mark = TEncoding::GetBufferEncoding(Bytes, found);
    VELMORA_FUZZ_CHECK(found && mark >= 0 && std::size_t(mark) <= Bytes.size(), "byte-order mark detection");
    VELMORA_FUZZ_CHECK(TEncoding::Convert(TEncoding::UTF8(), TEncoding::Unicode(), Bytes) ==
                           TEncoding::Unicode()->GetBytes(TEncoding::UTF8()->GetString(Bytes)),
                       "Convert");
}

void CheckLists(fuzz::TFuzzInput& In) {
    const Char delimiter = In.TakeChar();
    const Char quote = In.TakeChar();
    const Boolean strict = In.TakeByte() & 1;
    TStringList list;
    while (!In.Empty() && list.GetCount() < 64) list.Add(In.TakeString());
    const std::vector<String> items = Items(list);

    // delimited text, with the delimiter and quote of the input (two
    // different characters that are not blanks, controls or halves)
    auto usable = [](Char c) { return c > u' ' && (c < 0xD800 || c > 0xDFFF); };
    if (usable(delimiter) && usable(quote) && delimiter != quote) {
        list.SetDelimiter(delimiter);
        list.SetQuoteChar(quote);
        list.SetStrictDelimiter(strict);
        const String text = list.GetDelimitedText();
        TStringList back;
        back.SetDelimiter(delimiter);
        back.SetQuoteChar(quote);
        back.SetStrictDelimiter(strict);
        back.SetDelimitedText(text);
        VELMORA_FUZZ_CHECK(Items(back) == items, Utf8(text));
    }
    {
        TStringList back;
        back.SetCommaText(list.GetCommaText());
        VELMORA_FUZZ_CHECK(Items(back) == items, Utf8(list.GetCommaText()));
    }

    // lines: items without line breaks read back from the text and from
    // files in each encoding that holds every character
    for (const String& s : items)
        if (s.find_first_of(u"\r\n") != String::npos) return;
    {
        TStringList back;
        back.SetText(list.GetText());
        VELMORA_FUZZ_CHECK(Items(back) == items, Utf8(list.GetText()));
    }
    Boolean lone = false;
    for (const String& s : items) lone = lone || HasUnpairedSurrogate(s);
    for (TEncoding* e : {TEncoding::UTF8(), TEncoding::Default(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
        if (lone && (e == TEncoding::UTF8() || e == TEncoding::Default())) continue;
        TBytesStream file;
        list.SaveToStream(&file, e);
        file.SetPosition(0);
        TStringList back;
        back.LoadFromStream(&file);
        VELMORA_FUZZ_CHECK(Items(back) == items, Utf8(e->GetEncodingName()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 14) return 0;
    CheckEncodings(TBytes(Data, Data + Size));
    fuzz::TFuzzInput in(Data, Size);
    CheckLists(in);
    return 0;
}
