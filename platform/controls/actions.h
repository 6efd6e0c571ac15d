// Actions: commands shared by the controls that show them (a menu item and a
// tool button running the same action). A control linked to an action takes
// its caption, enabled state, hint and visibility and runs it when clicked.
//
// An action runs through its OnExecute handler; without one, the active
// form offers it to its active control, itself and its visible controls in
// turn (ExecuteAction), so an action can work on whichever control has the
// focus. Updating (OnUpdate, UpdateAction) goes the same way.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/controltypes.h"

#include <vector>

namespace velmora {

class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;

class TBasicAction : public TComponent {
    VELMORA_CLASS_PUBLISHED(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;

    // Whether the action can work on Target; what it does to it.
    virtual bool HandlesTarget(TObject* Target);
    virtual void UpdateTarget(TObject* Target);
    virtual void ExecuteTarget(TObject* Target);
    // Runs OnExecute; answers whether there was one.
    virtual bool Execute();
    // Runs OnUpdate; answers whether there was one.
    virtual bool Update();
    // The component whose click is running the action now (null otherwise).
    TComponent* GetActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value);

    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);
    Integer GetClientCount() const { return Integer(FClients.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    // Tells the links (and so the controls) that the action changed.
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;
    std::vector<TBasicActionLink*> FClients;

private:
    TComponent* FActionComponent = nullptr;
};

class TCustomAction : public TBasicAction {
    VELMORA_CLASS_PUBLISHED(TCustomAction, TBasicAction)
public:
    explicit TCustomAction(TComponent* AOwner);

    // Updates first; a disabled action does not run. Without an OnExecute
    // handler the active form offers the action to its controls.
    bool Execute() override;
    // OnUpdate, else the active form's controls (UpdateAction).
    bool Update() override;

    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    // Checked flips before each run.
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    // Actions of one group (not 0) are checked one at a time, as the
    // buttons that show them.
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    // The list the action belongs to (null for none), whose Images hold
    // the action's image at ImageIndex.
    TCustomActionList* GetActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* Value);
    // The image list of the action's list, or null.
    TCustomImageList* GetImages() const;
    ~TCustomAction() override;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    Integer FGroupIndex = 0;
    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    String FHint;
    bool FVisible = true;
    Integer FImageIndex = -1;
    TShortCut FShortCut = 0;
    bool FAutoCheck = false;
};

class TAction : public TCustomAction {
    VELMORA_CLASS_PUBLISHED(TAction, TCustomAction)
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// A list of actions sharing an image list.
class TCustomActionList : public TComponent {
    VELMORA_CLASS_PUBLISHED(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* AOwner);
    ~TCustomActionList() override;

    Integer GetActionCount() const { return Integer(FActions.size()); }
    // EListError outside 0..ActionCount-1.
    TCustomAction* GetActions(Integer Index) const;
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TCustomAction;
    std::vector<TCustomAction*> FActions;
    TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
    VELMORA_CLASS_PUBLISHED(TActionList, TCustomActionList)
public:
    explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// The link between an action and a client (a control, a menu item).
class TBasicActionLink : public TObject {
    VELMORA_CLASS(TBasicActionLink, TObject)
public:
    explicit TBasicActionLink(TObject* AClient);
    ~TBasicActionLink() override;

    TBasicAction* GetAction() const { return FAction; }
    void SetAction(TBasicAction* Value);
    // Runs the action for AComponent (its ActionComponent meanwhile).
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();
    virtual bool IsOnExecuteLinked() const { return true; }

    // Fires when the action changes.
    TNotifyEvent OnChange;

protected:
    virtual void AssignClient(TObject* AClient) { (void)AClient; }
    virtual void Change();

private:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;
};

class TActionLink : public TBasicActionLink {
    VELMORA_CLASS(TActionLink, TBasicActionLink)
public:
    using TBasicActionLink::TBasicActionLink;

    // Whether the client shows the action's value (and so is updated with
    // it, and does not store it of its own).
    virtual bool IsCaptionLinked() const;
    virtual bool IsCheckedLinked() const;
    virtual bool IsEnabledLinked() const;
    virtual bool IsHintLinked() const;
    virtual bool IsVisibleLinked() const;
    virtual bool IsGroupIndexLinked() const;
    virtual bool IsImageIndexLinked() const;

    // The action's new values reach the client.
    virtual void SetCaption(const String&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const String&) {}
    virtual void SetVisible(bool) {}
    virtual void SetGroupIndex(Integer) {}
    virtual void SetImageIndex(Integer) {}
};

class TControl;

class TControlActionLink : public TActionLink {
    VELMORA_CLASS(TControlActionLink, TActionLink)
public:
    explicit TControlActionLink(TControl* AClient);
    // For links made by class (a control's GetActionLinkClass).
    explicit TControlActionLink(TComponent* AClient);

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    // The control runs the action when it has no OnClick of its own.
    bool IsOnExecuteLinked() const override;

    void SetCaption(const String& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const String& Value) override;
    void SetVisible(bool Value) override;

protected:
    void AssignClient(TObject* AClient) override;
    TControl* FClient = nullptr;
};

} // namespace velmora
