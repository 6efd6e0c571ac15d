/*
 * Answers common dialogs from a queue shared through Script(): ScriptDialog appends, Answer notes
 * the dialog's class name and takes the front entry, and the global reset empties both lists and
 * installs Answer again.
 */
#include "tests/support/dialogscript.h"

#include "tests/support/fixture.h"

#include <deque>

namespace velmora::test {
namespace {

struct TDialogScript {
    std::deque<TDialogAnswer> Answers;
    std::vector<String> Shown;
};

TDialogScript& Script() {
    static TDialogScript s;
    return s;
}

bool Answer(TCommonDialog* Dialog, HWND) {
    Script().Shown.push_back(Dialog->ClassName());
    if (Script().Answers.empty()) return false;
    // The answer leaves the queue before it runs, so it may itself script further dialogs.
    TDialogAnswer answer = std::move(Script().Answers.front());
    Script().Answers.pop_front();
    return answer(Dialog);
}

const bool registered = [] {
    AddGlobalReset([] {
        Script().Answers.clear();
        Script().Shown.clear();
        SetCommonDialogService(&Answer);
    });
    return true;
}();

} // namespace

void ScriptDialog(TDialogAnswer Answer) { Script().Answers.push_back(std::move(Answer)); }

const std::vector<String>& DialogsShown() { return Script().Shown; }

} // namespace velmora::test
