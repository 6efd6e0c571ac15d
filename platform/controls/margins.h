// TMargins and TPadding: the space kept around a control when it is aligned
// with margins, and the space a container keeps inside its edges for the
// controls it aligns.
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/classes/persistent.h"

namespace velmora {

class TMargins : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TMargins, TPersistent)
public:
    // Three pixels on every side.
    explicit TMargins(TControl* Control);

    void Assign(TPersistent* Source) override;
    void SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);

    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value) { SetBounds(Value, FTop, FRight, FBottom); }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value) { SetBounds(FLeft, Value, FRight, FBottom); }
    Integer GetRight() const { return FRight; }
    void SetRight(Integer Value) { SetBounds(FLeft, FTop, Value, FBottom); }
    Integer GetBottom() const { return FBottom; }
    void SetBottom(Integer Value) { SetBounds(FLeft, FTop, FRight, Value); }
    TControl* GetControl() const { return FControl; }

    TNotifyEvent OnChange;

protected:
    TMargins(TControl* Control, Integer Default);
    virtual void Change();
    TPersistent* GetOwner() const override;
    bool IsLeftStored() const { return FLeft != FDefault; }
    bool IsTopStored() const { return FTop != FDefault; }
    bool IsRightStored() const { return FRight != FDefault; }
    bool IsBottomStored() const { return FBottom != FDefault; }

private:
    TControl* FControl;
    Integer FDefault;
    Integer FLeft;
    Integer FTop;
    Integer FRight;
    Integer FBottom;
};

class TPadding : public TMargins {
    VELMORA_CLASS(TPadding, TMargins)
public:
    // No space on any side.
    explicit TPadding(TControl* Control);
};

} // namespace velmora
