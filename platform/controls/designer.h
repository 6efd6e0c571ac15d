// IDesignerHook: what a form being designed tells its designer, and what a
// designed control asks it. A form carries at most one (not owned: whoever
// sets it clears it before it goes). The form passes on the renaming,
// insertion and removal of the components it owns; the controls on it hand
// their mouse and key messages to IsDesignMsg first while designed
// (csDesigning), and code that changes the designed form calls Modified.
#pragma once

#include "platform/classes/component.h"
#include "platform/windows/messages.h"

#include <vector>

namespace velmora {

class TControl;

class IDesignerHook {
public:
    virtual ~IDesignerHook() = default;
    // The designed form changed.
    virtual void Modified() = 0;
    // A component of the form was inserted, or is being removed.
    virtual void Notification(TComponent* AComponent, TOperation Operation) = 0;
    // A component of the form is about to change its name; raising refuses.
    virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) = 0;
    // The selection of the designer.
    virtual void SelectComponent(TPersistent* Instance) = 0;
    virtual void GetSelections(std::vector<TPersistent*>& List) = 0;
    virtual void SetSelections(const std::vector<TPersistent*>& List) = 0;
    virtual bool IsSelected(TPersistent* Instance) = 0;
    // A mouse or key message of a designed control; true when the designer
    // took it (the control then does not see it).
    virtual bool IsDesignMsg(TControl* Sender, TMessage& Message) = 0;
    // The component being designed (the form, or the frame or module).
    virtual TComponent* GetRoot() = 0;
};

// The designer of the form AComponent belongs to: the form itself, the
// control's parent form, or the owner's; null when there is none.
IDesignerHook* FindDesigner(TComponent* AComponent);

} // namespace velmora
