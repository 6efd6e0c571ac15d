// The user at the word-processor stand-in's spelling pass: for each word the
// dictionary does not know, the corrector says what to do with it. A
// presenter with real windows could install a corrector that asks; the
// scripted one (the default, and always in tests) answers from a queue set
// up beforehand, records every question, and answers saCancel when the
// queue is empty, so an unscripted pass changes nothing.
#pragma once

#include "platform/rtl/types.h"

#include <deque>
#include <functional>
#include <vector>

namespace velmora {

enum TSpellingAction {
    saIgnore,    // leave this occurrence
    saIgnoreAll, // leave every occurrence of the word in the pass
    saChange,    // replace this occurrence by ChangeTo
    saChangeAll, // replace this and every later occurrence by ChangeTo
    saCancel     // end the pass; changes made so far stay
};

struct TSpellingQuestion {
    String DocumentName;
    String Word;
    Integer Position = 0; // 0-based, in the document's text
    std::vector<String> Suggestions;
};

struct TSpellingAnswer {
    TSpellingAction Action = saCancel;
    String ChangeTo;
};

class TSpellingCorrector {
public:
    virtual ~TSpellingCorrector() = default;
    virtual TSpellingAnswer Correct(const TSpellingQuestion& Question) = 0;
};

class TScriptedSpellingCorrector : public TSpellingCorrector {
public:
    TSpellingAnswer Correct(const TSpellingQuestion& Question) override;

    void Add(TSpellingAnswer Answer) { FAnswers.push_back(std::move(Answer)); }
    // Runs when a question comes, before the answer is taken (a test looks
    // at the windows while the pass runs).
    std::function<void(const TSpellingQuestion&)> OnQuestion;
    const std::vector<TSpellingQuestion>& Questions() const { return FQuestions; }
    Integer Pending() const { return Integer(FAnswers.size()); }
    void Clear();

private:
    std::deque<TSpellingAnswer> FAnswers;
    std::vector<TSpellingQuestion> FQuestions;
};

// The corrector in use (never null); null installs the scripted one.
TSpellingCorrector& SpellingCorrector();
void SetSpellingCorrector(TSpellingCorrector* Corrector);
// The scripted corrector, emptied by the reset.
TScriptedSpellingCorrector& ScriptedSpellingCorrector();
void ResetSpellingCorrector();

} // namespace velmora
