// Regular expressions: the input is the options, a pattern, a subject and a
// replacement. A pattern the engine refuses raises ERegularExpressionError;
// every match lies in the subject and holds what stands there, the matches
// one by one are the matches all at once, and replacing each match by
// itself gives the subject back.
#include "fuzz/fuzz.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/regex.h"

using namespace velmora;
using fuzz::Utf8;

namespace {

void CheckGroup(const String& Subject, Integer Index, Integer Length, const String& Value, const char* What) {
    VELMORA_FUZZ_CHECK(Index >= 1 && Length >= 0 && Index + Length - 1 <= Integer(Subject.size()), What);
    VELMORA_FUZZ_CHECK(Subject.substr(std::size_t(Index - 1), std::size_t(Length)) == Value, What);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 13) return 0;
    fuzz::TFuzzInput in(Data, Size);
    TRegExOptions options;
    const Byte bits = in.TakeByte();
    for (Integer i = 0; i < 8; ++i)
        if (bits & (1 << i)) options.Include(TRegExOption(i));
    const String pattern = in.TakeString();
    const String subject = in.TakeString();
    const String replacement = in.TakeString();
    TRegEx re;
    if (fuzz::Refused<ERegularExpressionError>([&] { re = TRegEx(pattern, options); }, "TRegEx")) return 0;
    const TMatchCollection all = re.Matches(subject);
    TMatch m = re.Match(subject);
    VELMORA_FUZZ_CHECK(re.IsMatch(subject) == m.GetSuccess(), Utf8(pattern));
    std::size_t count = 0;
    for (; m.GetSuccess(); m = m.NextMatch(), ++count) {
        VELMORA_FUZZ_CHECK(count < all.size(), "more matches one by one than all at once");
        VELMORA_FUZZ_CHECK(all[count].GetIndex() == m.GetIndex() && all[count].GetLength() == m.GetLength(),
                           "a match one by one differs from the one all at once");
        CheckGroup(subject, m.GetIndex(), m.GetLength(), m.GetValue(), "a match outside the subject");
        const TGroupCollection groups = m.GetGroups();
        for (Integer g = 0; g < groups.GetCount(); ++g) {
            const TGroup group = groups[g];
            if (group.GetSuccess())
                CheckGroup(subject, group.GetIndex(), group.GetLength(), group.GetValue(), "a group outside the subject");
        }
        if (count > 10000) break;
    }
    VELMORA_FUZZ_CHECK(count == all.size() || count > 10000, "fewer matches one by one than all at once");
    VELMORA_FUZZ_CHECK(re.Replace(subject, [](const TMatch& M) { return M.GetValue(); }) == subject,
                       "replacing each match by itself changes the subject");
    fuzz::Refused<ERegularExpressionError>([&] { (void)re.Replace(subject, replacement); }, "Replace");
    return 0;
}
