// A designer for tests: it records what the designed form tells it and
// keeps a selection, and takes the design messages it is told to take.
#pragma once

#include "platform/controls/designer.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

class TRecordingDesigner : public IDesignerHook {
public:
    explicit TRecordingDesigner(TComponent* Root = nullptr) : FRoot(Root) {}

    struct TRename {
        TComponent* Component;
        String CurName;
        String NewName;
    };
    struct TNotice {
        TComponent* Component;
        TOperation Operation;
    };

    Integer ModifiedCount = 0;
    std::vector<TRename> Renames;
    std::vector<TNotice> Notices;
    // The messages IsDesignMsg was asked about, by id, with their senders.
    std::vector<std::pair<TControl*, UINT>> DesignMessages;
    // Answers IsDesignMsg; none: the control keeps every message.
    std::function<bool(TControl* Sender, TMessage& Message)> TakeDesignMsg;
    // Raised from ValidateRename when set (a designer refusing a name).
    std::function<void(const String& NewName)> CheckName;

    void Modified() override { ++ModifiedCount; }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        Notices.push_back({AComponent, Operation});
    }
    void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) override {
        if (CheckName) CheckName(NewName);
        Renames.push_back({AComponent, CurName, NewName});
    }
    void SelectComponent(TPersistent* Instance) override;
    void GetSelections(std::vector<TPersistent*>& List) override { List = FSelection; }
    void SetSelections(const std::vector<TPersistent*>& List) override { FSelection = List; }
    bool IsSelected(TPersistent* Instance) override;
    bool IsDesignMsg(TControl* Sender, TMessage& Message) override;
    TComponent* GetRoot() override { return FRoot; }

private:
    TComponent* FRoot;
    std::vector<TPersistent*> FSelection;
};

} // namespace velmora::test
