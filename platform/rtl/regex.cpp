/*
 * Regular expressions over UTF-16 text, run by PCRE2. A pattern is compiled once into a shared
 * TRegExCode; each search yields a TRegExMatchData record holding the code, the text and the group
 * spans, and matches and groups are views on that record. NextMatch searches on from the end of
 * such a record, and Matches and Replace are loops over it. Offsets count from 0 inside and
 * positions from 1 at the public calls, both in UTF-16 units. Engine failures are raised as
 * ERegularExpressionError.
 */
#include "platform/rtl/regex.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

// Must come before the include: it makes the plain pcre2_ names stand for the 16-bit library,
// whose units match Char.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>

namespace velmora {

namespace {

String ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    // The size is given in code units, not bytes. A negative result means an unknown code or a
    // text too long for the buffer.
    int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (n < 0) return u"unknown error";
    return String(reinterpret_cast<const Char*>(buffer), static_cast<size_t>(n));
}

String Decimal(long long v) {
    std::string s = std::to_string(v);
    return String(s.begin(), s.end());
}

// Fills %d and then %s of a resource text.
String Fill(const Char* pattern, const String* number, const String* text) {
    String msg = pattern;
    size_t p;
    // The number goes in first and the text last, so a "%d" or "%s" inside the inserted text is
    // never taken for a placeholder.
    if (number && (p = msg.find(u"%d")) != String::npos) msg.replace(p, 2, *number);
    if (text && (p = msg.find(u"%s")) != String::npos) msg.replace(p, 2, *text);
    return msg;
}

[[noreturn]] void RaiseMissing() {
    throw ERegularExpressionError(SRegExMissingExpression);
}

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct ContextDeleter {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

bool IsHighSurrogate(Char c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(Char c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The engine rejects malformed UTF-16. Lone surrogates become U+FFFD in the
// text searched (same length, so positions stay those of the input).
std::shared_ptr<const String> Searchable(const std::shared_ptr<const String>& input) {
    const String& s = *input;
    std::shared_ptr<String> copy;
    for (size_t i = 0; i < s.size(); ++i) {
        Char c = s[i];
        bool lone = false;
        if (IsHighSurrogate(c)) {
            if (i + 1 < s.size() && IsLowSurrogate(s[i + 1]))
                ++i;
            else
                lone = true;
        } else if (IsLowSurrogate(c)) {
            lone = true;
        }
        if (lone) {
            // The text is copied only at the first lone surrogate; well-formed input is returned
            // as the same shared string, with no copy made.
            if (!copy) copy = std::make_shared<String>(s);
            (*copy)[i] = 0xFFFD;
        }
    }
    if (copy) return copy;
    return input;
}

} // namespace

// A compiled pattern with what each search needs from it. It offers no way to change it after
// construction, so regexes and matches can share it.
class TRegExCode {
public:
    TRegExCode(const String& pattern, TRegExOptions options) {
        if (pattern.empty()) RaiseMissing();
        // With UTF a surrogate pair counts as one character; with UCP classes such as \w and \d
        // follow Unicode properties rather than ASCII.
        uint32_t flags = PCRE2_UTF | PCRE2_UCP;
        if (options.Contains(roIgnoreCase)) flags |= PCRE2_CASELESS;
        if (options.Contains(roMultiLine)) flags |= PCRE2_MULTILINE;
        if (options.Contains(roSingleLine)) flags |= PCRE2_DOTALL;
        if (options.Contains(roExplicitCapture)) flags |= PCRE2_NO_AUTO_CAPTURE;
        if (options.Contains(roIgnorePatternSpace)) flags |= PCRE2_EXTENDED;
        // Unlike the options above, this one belongs to matching, not compiling, so it is kept for
        // Execute to add to every search.
        if (options.Contains(roNotEmpty)) FMatchOptions |= PCRE2_NOTEMPTY;

        // If the context cannot be made, compiling goes on with a null one and the library's
        // default newline.
        std::unique_ptr<pcre2_compile_context, ContextDeleter> context(pcre2_compile_context_create(nullptr));
        // Texts from edits and files carry CR LF as often as LF.
        if (context) pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        // The pattern is not passed through Searchable, so a lone surrogate in it is reported as a
        // compile error.
        FCode.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                  &offset, context.get()));
        if (!FCode) {
            String where = Decimal(static_cast<long long>(offset));
            String message = ErrorMessage(error);
            throw ERegularExpressionError(Fill(SRegExExpressionError, &where, &message));
        }
        uint32_t captures = 0;
        pcre2_pattern_info(FCode.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
        // The engine's count leaves out group 0, the whole match: "(a)(b)" has 2 captures and so 3
        // groups, numbered 0 to 2.
        FGroupCount = static_cast<Integer>(captures) + 1;
    }

    pcre2_code* Get() const { return FCode.get(); }
    uint32_t MatchOptions() const { return FMatchOptions; }
    Integer GroupCount() const { return FGroupCount; }

    // The number of the group called Name, or -1.
    Integer GroupNumber(const String& name) const {
        int n = pcre2_substring_number_from_name(FCode.get(), reinterpret_cast<PCRE2_SPTR>(name.c_str()));
        return n > 0 ? n : -1;
    }

private:
    std::unique_ptr<pcre2_code, CodeDeleter> FCode;
    uint32_t FMatchOptions = 0;
    Integer FGroupCount = 1;
};

// The result of one search. Spans is filled only on success, with one entry per group, so Success
// must be checked before Spans[0] is read. Input and Subject have equal length, which lets spans
// found in one cut values from the other.
struct TRegExMatchData {
    std::shared_ptr<const TRegExCode> Code;
    std::shared_ptr<const String> Input;   // the caller's text (values come from it)
    std::shared_ptr<const String> Subject; // the text searched
    bool Success = false;
    // Start and end of each group, PCRE2_UNSET for groups that took no part.
    std::vector<std::pair<size_t, size_t>> Spans;
};

namespace {

// Runs one search from offset start. No match gives a record with Success false; other engine
// errors raise.
std::shared_ptr<TRegExMatchData> Execute(const std::shared_ptr<const TRegExCode>& code,
                                         const std::shared_ptr<const String>& input,
                                         const std::shared_ptr<const String>& subject, size_t start,
                                         uint32_t options) {
    auto data = std::make_shared<TRegExMatchData>();
    data->Code = code;
    data->Input = input;
    data->Subject = subject;
    // A start equal to the size is still searched, since an empty match can lie at the end. Beyond
    // it the engine would report an error, which here is simply no match.
    if (start > subject->size()) return data;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(
        pcre2_match_data_create_from_pattern(code->Get(), nullptr));
    if (!md) throw EOutOfMemory(u"Out of memory");
    int rc = pcre2_match(code->Get(), reinterpret_cast<PCRE2_SPTR>(subject->data()), subject->size(), start,
                         options | code->MatchOptions(), md.get(), nullptr);
    // Tested before the general check because this code is negative too.
    if (rc == PCRE2_ERROR_NOMATCH) return data;
    if (rc < 0) {
        String message = ErrorMessage(rc);
        throw ERegularExpressionError(Fill(SRegExMatchError, nullptr, &message));
    }
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    uint32_t pairs = pcre2_get_ovector_count(md.get());
    data->Success = true;
    // For "(a)|(b)|(c)" on "b", rc is 3: group 1 is copied as unset, group 2 gets its span, and
    // group 3 keeps the unset value given here.
    data->Spans.resize(static_cast<size_t>(code->GroupCount()), {PCRE2_UNSET, PCRE2_UNSET});
    // Groups past the highest one set (rc) stay unset.
    for (uint32_t i = 0; i < pairs && i < static_cast<uint32_t>(rc) && i < data->Spans.size(); ++i)
        data->Spans[i] = {ov[2 * i], ov[2 * i + 1]};
    return data;
}

// The match after Previous: searching on from its end, and not accepting a
// second empty match at the same place.
std::shared_ptr<TRegExMatchData> Next(const TRegExMatchData& previous) {
    // Needs a successful match, as Spans is empty otherwise; NextMatch checks this first.
    auto [from, to] = previous.Spans[0];
    uint32_t options = from == to ? PCRE2_NOTEMPTY_ATSTART : 0;
    return Execute(previous.Code, previous.Input, previous.Subject, to, options);
}

} // namespace

// ---------------------------------------------------------------- groups

Integer TGroupCollection::GetCount() const {
    // A failed match has no groups at all, so even index 0 is out of bounds then.
    return FData && FData->Success ? FData->Code->GroupCount() : 0;
}

TGroup TGroupCollection::GetItem(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) {
        String n = Decimal(Index);
        throw ERegularExpressionError(Fill(SRegExIndexOutOfBounds, &n, nullptr));
    }
    TGroup g;
    auto [from, to] = FData->Spans[static_cast<size_t>(Index)];
    // A group that took no part is no error: it comes back as a default TGroup.
    if (from != PCRE2_UNSET) {
        g.FIndex = static_cast<Integer>(from) + 1;
        g.FLength = static_cast<Integer>(to - from);
        // Cut from Input, not Subject, so the caller gets the original characters even where a
        // lone surrogate was replaced for the search.
        g.FValue = FData->Input->substr(from, to - from);
    }
    return g;
}

TGroup TGroupCollection::GetItem(const String& Name) const {
    Integer n = FData ? FData->Code->GroupNumber(Name) : -1;
    // After a failed match the count is 0, so even a name the pattern does have raises here.
    if (n < 0 || n >= GetCount()) throw ERegularExpressionError(Fill(SRegExInvalidGroupName, nullptr, &Name));
    return GetItem(n);
}

// ---------------------------------------------------------------- matches

Boolean TMatch::GetSuccess() const {
    return FData && FData->Success;
}

Integer TMatch::GetIndex() const {
    return GetSuccess() ? static_cast<Integer>(FData->Spans[0].first) + 1 : 0;
}

Integer TMatch::GetLength() const {
    return GetSuccess() ? static_cast<Integer>(FData->Spans[0].second - FData->Spans[0].first) : 0;
}

String TMatch::GetValue() const {
    if (!GetSuccess()) return String();
    auto [from, to] = FData->Spans[0];
    return FData->Input->substr(from, to - from);
}

TGroupCollection TMatch::GetGroups() const {
    TGroupCollection g;
    g.FData = FData;
    return g;
}

TMatch TMatch::NextMatch() const {
    // A failed match returns its own record again, so calling on past the end is harmless.
    if (!GetSuccess()) return TMatch(FData);
    return TMatch(Next(*FData));
}

// ---------------------------------------------------------------- TRegEx

TRegEx::TRegEx() = default;
TRegEx::TRegEx(const String& Pattern, TRegExOptions Options)
    : FCode(std::make_shared<const TRegExCode>(Pattern, Options)) {}
TRegEx::~TRegEx() = default;
TRegEx::TRegEx(const TRegEx&) = default;
TRegEx& TRegEx::operator=(const TRegEx&) = default;

const TRegExCode& TRegEx::Code() const {
    if (!FCode) RaiseMissing();
    return *FCode;
}

Boolean TRegEx::IsMatch(const String& Input) const {
    return Match(Input, 1).GetSuccess();
}

Boolean TRegEx::IsMatch(const String& Input, Integer StartPos) const {
    return Match(Input, StartPos).GetSuccess();
}

TMatch TRegEx::Match(const String& Input) const {
    return Match(Input, 1);
}

TMatch TRegEx::Match(const String& Input, Integer StartPos) const {
    // Called only for its check: a TRegEx made without a pattern raises here, before Execute would
    // use the null code.
    Code();
    auto input = std::make_shared<const String>(Input);
    // Positions below 1 mean the start. For "abc", 4 becomes offset 3 and can still match empty,
    // while 5 gives no match.
    size_t start = StartPos < 1 ? 0 : static_cast<size_t>(StartPos - 1);
    return TMatch(Execute(FCode, input, Searchable(input), start, 0));
}

TMatchCollection TRegEx::Matches(const String& Input) const {
    TMatchCollection all;
    // For "a*" on "baa" this collects an empty match at position 1, "aa" at 2 and an empty one at
    // 4; the next search must not be empty at its start, and fails.
    for (TMatch m = Match(Input); m.GetSuccess(); m = m.NextMatch())
        all.push_back(m);
    return all;
}

String TRegEx::Replace(const String& Input, const TMatchEvaluator& Evaluator) const {
    String out;
    size_t done = 0;
    // Copies the text between matches and puts the evaluator's result in place of each one.
    // Searching stays on the original input, so inserted text is never matched again.
    for (TMatch m = Match(Input); m.GetSuccess(); m = m.NextMatch()) {
        size_t from = static_cast<size_t>(m.GetIndex() - 1);
        out.append(Input, done, from - done);
        out += Evaluator(m);
        done = from + static_cast<size_t>(m.GetLength());
    }
    // The tail after the last match; with no match done is still 0 and the whole input is
    // returned.
    out.append(Input, done, String::npos);
    return out;
}

namespace {

bool IsDigit(Char c) {
    return c >= u'0' && c <= u'9';
}

String GroupValue(const TMatch& m, Integer n) {
    TGroupCollection groups = m.GetGroups();
    // Unlike GetItem, a number outside the groups, such as the -1 of an unknown name, gives an
    // empty text instead of raising.
    return n >= 0 && n < groups.GetCount() ? groups[n].GetValue() : String();
}

// Expands the references of a replacement text for one match.
String Expand(const String& replacement, const TMatch& m, const TRegExCode& code) {
    String out;
    const size_t n = replacement.size();
    for (size_t i = 0; i < n; ++i) {
        Char c = replacement[i];
        // At the last character next is 0, which fits no reference, so a trailing "$" or backslash
        // is copied as it is.
        Char next = i + 1 < n ? replacement[i + 1] : 0;
        if (c == u'\\' && IsDigit(next)) {
            // The backslash form takes a single digit: "\12" is group 1 followed by the character
            // "2".
            out += GroupValue(m, next - u'0');
            ++i;
        } else if (c == u'\\' && next == u'\\') {
            out.push_back(u'\\');
            ++i;
        } else if (c == u'$' && next == u'$') {
            out.push_back(u'$');
            ++i;
        } else if (c == u'$' && next == u'&') {
            out += m.GetValue();
            ++i;
        } else if (c == u'$' && IsDigit(next)) {
            // Two digits when such a group exists, else one.
            Integer g = next - u'0';
            ++i;
            // With 12 captures GroupCount is 13: "$12" is group 12, but "$13" is group 1 followed
            // by "3".
            if (i + 1 < n && IsDigit(replacement[i + 1]) &&
                g * 10 + (replacement[i + 1] - u'0') < code.GroupCount()) {
                g = g * 10 + (replacement[i + 1] - u'0');
                ++i;
            }
            out += GroupValue(m, g);
        } else if (c == u'$' && next == u'{' && replacement.find(u'}', i + 2) != String::npos) {
            // Braces mark where the reference ends: "${1}0" is group 1 and then "0", whatever
            // groups exist. Without a closing brace the "$" is copied as plain text.
            size_t close = replacement.find(u'}', i + 2);
            String name = replacement.substr(i + 2, close - i - 2);
            bool numeric = !name.empty();
            Integer g = 0;
            for (Char d : name) {
                // The limit keeps g from overflowing: it can reach 1000009 at most, and a further
                // digit makes the text count as a name.
                if (!IsDigit(d) || g > 100000)
                    numeric = false;
                else
                    g = g * 10 + (d - u'0');
            }
            if (!numeric) g = code.GroupNumber(name);
            out += GroupValue(m, g);
            i = close;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

String TRegEx::Replace(const String& Input, const String& Replacement) const {
    // Taken first so that a missing pattern raises before any search. The lambda may hold
    // references because it is used only during this call.
    const TRegExCode& code = Code();
    return Replace(Input, [&](const TMatch& m) { return Expand(Replacement, m, code); });
}

Boolean TRegEx::IsMatch(const String& Input, const String& Pattern, TRegExOptions Options) {
    // The forms taking a pattern compile it anew on each call; for repeated use, keep a TRegEx.
    return TRegEx(Pattern, Options).IsMatch(Input);
}

TMatch TRegEx::Match(const String& Input, const String& Pattern, TRegExOptions Options) {
    // The temporary TRegEx ends here, but the match shares its compiled code and text, so
    // NextMatch still works.
    return TRegEx(Pattern, Options).Match(Input);
}

String TRegEx::Replace(const String& Input, const String& Pattern, const String& Replacement,
                       TRegExOptions Options) {
    return TRegEx(Pattern, Options).Replace(Input, Replacement);
}

} // namespace velmora
