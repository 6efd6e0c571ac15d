/*
 * Finds items of the IDE's main menu by name and inserts package items next to or under them.
 * TIDEMenuServices owns the menu and its image list, and a global pointer holds the services
 * object that SetIDEServices last set.
 */
#include "platform/design/menuservices.h"

#include "platform/controls/menus.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/casing.h"

namespace velmora {

namespace {

// Searches depth first: an item's whole submenu is tried before its next sibling, so the first
// match in that order wins.
TMenuItem* FindIn(TMenuItem* Item, const String& Name) {
    for (Integer i = 0; i < Item->GetCount(); ++i) {
        TMenuItem* sub = Item->GetItems(i);
        if (SameText(sub->GetName(), Name)) return sub;
        if (TMenuItem* found = FindIn(sub, Name)) return found;
    }
    return nullptr;
}

TIDEServices* GServices = nullptr;

} // namespace

TMenuItem* FindMenuItemByName(TMainMenu* Menu, const String& Name) {
    if (!Menu || Name.empty()) return nullptr;
    return FindIn(Menu->GetItems(), Name);
}

TIDEMenuServices::TIDEMenuServices()
    : FMenu(new TMainMenu(nullptr)), FImages(TImageList::CreateSize(16, 16)) {
    FMenu->SetImages(FImages);
}

TIDEMenuServices::~TIDEMenuServices() {
    // The menu goes first because it still refers to the image list.
    delete FMenu;
    delete FImages;
}

void TIDEMenuServices::AddActionMenu(const String& TargetName, TObject*, TMenuItem* MenuItem, bool InsertAfter,
                                     bool InsertAsChild) {
    if (!MenuItem) throw EInvalidOperation(u"No menu item to insert");
    TMenuItem* target = FindMenuItemByName(FMenu, TargetName);
    if (!target) throw EInvalidOperation(u"Menu item '" + TargetName + u"' not found");
    if (InsertAsChild) {
        target->Add(MenuItem);
        return;
    }
    TMenuItem* parent = target->GetParent();
    // With the target at index 2, inserting after it uses index 3; inserting before it uses 2 and
    // moves the target down.
    parent->Insert(parent->IndexOf(target) + (InsertAfter ? 1 : 0), MenuItem);
}

TIDEServices* GetIDEServices() { return GServices; }
void SetIDEServices(TIDEServices* Services) { GServices = Services; }

} // namespace velmora
