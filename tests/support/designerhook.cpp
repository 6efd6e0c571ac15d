/*
 * Replaces the whole selection on SelectComponent, null leaving it empty, and logs each design
 * message before TakeDesignMsg is asked, so that refused ones are recorded too.
 */
#include "tests/support/designerhook.h"

#include <algorithm>

namespace velmora::test {

void TRecordingDesigner::SelectComponent(TPersistent* Instance) {
    FSelection.clear();
    if (Instance) FSelection.push_back(Instance);
}

bool TRecordingDesigner::IsSelected(TPersistent* Instance) {
    return std::find(FSelection.begin(), FSelection.end(), Instance) != FSelection.end();
}

bool TRecordingDesigner::IsDesignMsg(TControl* Sender, TMessage& Message) {
    DesignMessages.emplace_back(Sender, Message.Msg);
    return TakeDesignMsg && TakeDesignMsg(Sender, Message);
}

} // namespace velmora::test
