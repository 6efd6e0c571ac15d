/*
 * Hands out the corrector in use: an installed one, or else a scripted one created on first use.
 * Both are process-wide state that the reset clears together.
 */
#include "platform/automation/spellingcorrector.h"

namespace velmora {

namespace {
// Not owned: nothing here deletes it, so whoever installs a corrector must keep it alive until it
// is replaced or reset.
TSpellingCorrector* GCorrector = nullptr;
}

TSpellingAnswer TScriptedSpellingCorrector::Correct(const TSpellingQuestion& Question) {
    // Recorded first, so OnQuestion already finds it in Questions() and can still queue the answer
    // taken below.
    FQuestions.push_back(Question);
    if (OnQuestion)
        OnQuestion(Question);
    if (FAnswers.empty())
        return {saCancel, String()};
    TSpellingAnswer A = std::move(FAnswers.front());
    FAnswers.pop_front();
    return A;
}

void TScriptedSpellingCorrector::Clear() {
    FAnswers.clear();
    FQuestions.clear();
    OnQuestion = nullptr;
}

TScriptedSpellingCorrector& ScriptedSpellingCorrector() {
    static TScriptedSpellingCorrector Scripted;
    return Scripted;
}

TSpellingCorrector& SpellingCorrector() { return GCorrector ? *GCorrector : ScriptedSpellingCorrector(); }

void SetSpellingCorrector(TSpellingCorrector* Corrector) { GCorrector = Corrector; }

void ResetSpellingCorrector() {
    GCorrector = nullptr;
    ScriptedSpellingCorrector().Clear();
}

} // namespace velmora
