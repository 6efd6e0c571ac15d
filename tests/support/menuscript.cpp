/*
 * Plays the user at popup menus: Answer records the menu that opened, then resolves the next
 * scripted path to one of its items. ScriptPopupChoices appends to the queue; the global reset
 * empties it and installs Answer as the service again.
 */
#include "tests/support/menuscript.h"

#include "platform/rtl/unicode.h"
#include "platform/windows/queue.h"
#include "tests/support/fixture.h"

#include <deque>

namespace velmora::test {
namespace {

struct TScript {
    std::deque<String> Choices;
    std::vector<TShownPopup> Shown;
};

TScript& Script() {
    static TScript s;
    return s;
}

// Goes down one caption per part of the path: "Edit/Copy" finds Edit below Root, then Copy below
// Edit. The result is null as soon as a part is not found.
TMenuItem* FindPath(TMenuItem* Root, const String& Path) {
    TMenuItem* item = Root;
    std::size_t start = 0;
    while (start <= Path.size()) {
        const std::size_t slash = Path.find(u'/', start);
        const String part = Path.substr(start, slash == String::npos ? String::npos : slash - start);
        item = item->Find(part);
        if (!item) return nullptr;
        if (slash == String::npos) break;
        start = slash + 1;
    }
    return item;
}

TMenuItem* Answer(const TPopupMenuRequest& Request) {
    TShownPopup shown;
    shown.Menu = Request.Menu;
    shown.Point = Request.Point;
    shown.Alignment = Request.Alignment;
    TMenuItem* root = Request.Menu->GetItems();
    for (Integer i = 0; i < root->GetCount(); ++i)
        if (root->GetItems(i)->GetVisible()) shown.Captions.push_back(root->GetItems(i)->GetCaption());
    // Recorded before a choice is looked for, so dismissed popups are listed too.
    Script().Shown.push_back(shown);
    if (Script().Choices.empty()) return nullptr;
    const String path = Script().Choices.front();
    Script().Choices.pop_front();
    // An empty path has already used up its turn, so it dismisses this popup only.
    if (path.empty()) return nullptr;
    TMenuItem* item = FindPath(root, path);
    if (!item) ADD_FAILURE() << "the popup menu has no item " << StringToUtf8(path);
    return item;
}

void Reset() {
    Script().Choices.clear();
    Script().Shown.clear();
    SetPopupMenuService(&Answer);
}

const bool registered = [] {
    AddGlobalReset(&Reset);
    return true;
}();

} // namespace

void ScriptPopupChoices(const std::vector<String>& Paths) {
    for (const String& p : Paths) Script().Choices.push_back(p);
}

const std::vector<TShownPopup>& PopupsShown() { return Script().Shown; }

void PumpMessages() {
    TMsg msg;
    // The bound ends the loop even when handlers keep posting new messages.
    for (Integer i = 0; i < 1000 && PeekMessage(msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

} // namespace velmora::test
