// An observer a client registers with a graphic of the pack (TkxBitmap) to
// hear about its changes. The graphic never owns its links: the client
// creates the link, registers it, unregisters it and frees it.
#pragma once

#include "platform/rtl/object.h"
#include "platform/classes/stringlist.h"

#include <functional>

namespace velmora {

class TkxChangeLink : public TObject {
    VELMORA_CLASS(TkxChangeLink, TObject)
public:
    TkxChangeLink() = default;

    // Each calls its event with Sender, when the event is assigned.
    virtual void Change() {
        if (FOnChange) FOnChange(FSender);
    }
    virtual void Changing() {
        if (FOnChanging) FOnChanging(FSender);
    }
    virtual void Loaded() {
        if (FOnLoaded) FOnLoaded(FSender);
    }

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    TNotifyEvent GetOnChanging() const { return FOnChanging; }
    void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }
    TNotifyEvent GetOnLoaded() const { return FOnLoaded; }
    void SetOnLoaded(TNotifyEvent Value) { FOnLoaded = std::move(Value); }
    TObject* GetSender() const { return FSender; }
    void SetSender(TObject* Value) { FSender = Value; }

private:
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
    TNotifyEvent FOnLoaded;
    TObject* FSender = nullptr;
};

} // namespace velmora
