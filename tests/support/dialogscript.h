// Tests' hand on the common-dialog service: each dialog that shows takes the
// next scripted answer (the script sets the dialog's properties as the user
// would and answers OK or Cancel); with nothing scripted it is cancelled.
#pragma once

#include "platform/controls/commondialogs.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace velmora::test {

using TDialogAnswer = std::function<bool(TCommonDialog* Dialog)>;
void ScriptDialog(TDialogAnswer Answer);

// The next dialog must be a D; the answer sees it as one.
template <class D>
void ScriptDialogOf(std::function<bool(D*)> Answer) {
    ScriptDialog([Answer = std::move(Answer)](TCommonDialog* Dialog) {
        D* d = dynamic_cast<D*>(Dialog);
        if (!d) {
            ADD_FAILURE() << "a dialog of another class showed";
            return false;
        }
        return Answer(d);
    });
}

// The class names of the dialogs shown since the test began, in order.
const std::vector<String>& DialogsShown();

} // namespace velmora::test
