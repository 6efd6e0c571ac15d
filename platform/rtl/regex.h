// The platform's regular expressions (Perl-compatible dialect, Unicode-aware:
// \w, \d and case folding follow Unicode). Positions are 1-based in UTF-16
// code units, as the platform's strings. A malformed pattern raises
// ERegularExpressionError with the engine's message and the offset.
#pragma once

#include "platform/rtl/types.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

enum TRegExOption {
    roNone,
    roIgnoreCase,
    roMultiLine,          // ^ and $ at every line break
    roExplicitCapture,    // only named groups capture
    roCompiled,           // accepted; every expression is compiled once
    roSingleLine,         // . matches line breaks too
    roIgnorePatternSpace, // blanks and # comments in the pattern are ignored
    roNotEmpty            // an empty match is no match
};
using TRegExOptions = TSet<TRegExOption>;

struct TRegExMatchData;

// One capturing group of a match; group 0 is the whole match.
class TGroup {
public:
    Boolean GetSuccess() const { return FLength >= 0; }
    Integer GetIndex() const { return GetSuccess() ? FIndex : 0; }
    Integer GetLength() const { return GetSuccess() ? FLength : 0; }
    const String& GetValue() const { return FValue; }

private:
    friend class TGroupCollection;
    Integer FIndex = 0;
    Integer FLength = -1; // -1: the group took no part in the match
    String FValue;
};

class TGroupCollection {
public:
    // The whole match plus one per capturing group of the pattern.
    Integer GetCount() const;
    // ERegularExpressionError for an index outside 0..Count-1 or an unknown name.
    TGroup GetItem(Integer Index) const;
    TGroup GetItem(const String& Name) const;
    TGroup operator[](Integer Index) const { return GetItem(Index); }
    TGroup operator[](const String& Name) const { return GetItem(Name); }

private:
    friend class TMatch;
    std::shared_ptr<const TRegExMatchData> FData;
};

class TMatch {
public:
    TMatch() = default;
    Boolean GetSuccess() const;
    Integer GetIndex() const; // 1-based; 0 without success
    Integer GetLength() const;
    String GetValue() const;
    TGroupCollection GetGroups() const;
    // The next match after this one in the same input (a failed match when none).
    TMatch NextMatch() const;

private:
    friend class TRegEx;
    explicit TMatch(std::shared_ptr<const TRegExMatchData> data) : FData(std::move(data)) {}
    std::shared_ptr<const TRegExMatchData> FData;
};

using TMatchCollection = std::vector<TMatch>;
using TMatchEvaluator = std::function<String(const TMatch& Match)>;

class TRegExCode;

class TRegEx {
public:
    // An expression without a pattern: every use raises ERegularExpressionError.
    TRegEx();
    // Compiles Pattern; ERegularExpressionError for an empty or malformed one.
    explicit TRegEx(const String& Pattern, TRegExOptions Options = {});
    ~TRegEx();
    TRegEx(const TRegEx&);
    TRegEx& operator=(const TRegEx&);

    // Whether the expression matches anywhere in Input (no anchoring added),
    // searching from the 1-based StartPos.
    Boolean IsMatch(const String& Input) const;
    Boolean IsMatch(const String& Input, Integer StartPos) const;
    TMatch Match(const String& Input) const;
    TMatch Match(const String& Input, Integer StartPos) const;
    TMatchCollection Matches(const String& Input) const;
    // Replaces every match. In Replacement, $0..$99 and \0..\9 stand for
    // groups, ${name} or ${n} for a group by name or number, $& for the whole
    // match; $$ and \\ give a single $ and \. A group that did not take part is empty.
    String Replace(const String& Input, const String& Replacement) const;
    String Replace(const String& Input, const TMatchEvaluator& Evaluator) const;

    static Boolean IsMatch(const String& Input, const String& Pattern, TRegExOptions Options = {});
    static TMatch Match(const String& Input, const String& Pattern, TRegExOptions Options = {});
    static String Replace(const String& Input, const String& Pattern, const String& Replacement,
                          TRegExOptions Options = {});

private:
    friend class TMatch;
    const TRegExCode& Code() const;
    std::shared_ptr<const TRegExCode> FCode;
};

} // namespace velmora
