// Tests' hand on the popup-menu service: script the items the user picks
// and see which menus opened where.
#pragma once

#include "platform/controls/menus.h"

#include <vector>

namespace velmora::test {

struct TShownPopup {
    TPopupMenu* Menu = nullptr;
    TPoint Point;
    TPopupAlignment Alignment = paLeft;
    // The captions of the visible top-level items, accelerators kept.
    std::vector<String> Captions;
};

// The next popups choose these items, one per popup, in order. An item is
// named by its caption path ("Edit/Copy"; accelerator marks and case do not
// matter); an empty path dismisses the menu. A popup with nothing scripted is
// dismissed. A path that names no item fails the test.
void ScriptPopupChoices(const std::vector<String>& Paths);
// Every popup opened since the test began, oldest first.
const std::vector<TShownPopup>& PopupsShown();
// Takes and dispatches the posted messages (the command of a chosen item).
void PumpMessages();

} // namespace velmora::test
