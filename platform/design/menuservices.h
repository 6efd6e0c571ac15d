// The IDE's services object and its menu services: the main menu, whose
// items are found by name, and the image list its items show images from.
// A package inserts its own items relative to a named item of the menu and
// removes them by freeing them. An IDE that offers no menu services answers
// null from GetNTAServices.
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora {

class TCustomImageList;
class TMainMenu;
class TMenuItem;

class INTAServices {
public:
    virtual ~INTAServices() = default;
    virtual TMainMenu* GetMainMenu() = 0;
    virtual TCustomImageList* GetImageList() = 0;
    // Puts MenuItem after or before the item named TargetName, or with
    // InsertAsChild as that item's last sub-item. A target the menu lacks
    // raises EInvalidOperation "Menu item 'Name' not found". Action is kept
    // for the caller's use only (no action list here).
    virtual void AddActionMenu(const String& TargetName, TObject* Action, TMenuItem* MenuItem, bool InsertAfter,
                               bool InsertAsChild) = 0;
};

// The item of the menu (at any depth) whose Name is Name; null when none.
TMenuItem* FindMenuItemByName(TMainMenu* Menu, const String& Name);

// Menu services over a main menu and an image list it owns.
class TIDEMenuServices : public INTAServices {
public:
    TIDEMenuServices();
    ~TIDEMenuServices() override;
    TMainMenu* GetMainMenu() override { return FMenu; }
    TCustomImageList* GetImageList() override { return FImages; }
    void AddActionMenu(const String& TargetName, TObject* Action, TMenuItem* MenuItem, bool InsertAfter,
                       bool InsertAsChild) override;

private:
    TMainMenu* FMenu;
    TCustomImageList* FImages;
};

// The IDE's services object.
class TIDEServices {
public:
    virtual ~TIDEServices() = default;
    // Null when the IDE offers no menu services.
    virtual INTAServices* GetNTAServices() = 0;
};

// The services object of the running IDE (not owned); null outside one.
TIDEServices* GetIDEServices();
void SetIDEServices(TIDEServices* Services);

} // namespace velmora
