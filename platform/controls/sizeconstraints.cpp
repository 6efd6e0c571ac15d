/*
 * Keeps four size limits consistent with each other and reports changes through OnChange. Each
 * setter rejects a negative value before touching any field, ignores an unchanged one, moves the
 * opposite limit if the two would cross, and then notifies once.
 */
#include "platform/controls/sizeconstraints.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/control.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

VELMORA_PUBLISHED(TSizeConstraints) {
    r.Property(u"MaxHeight", &TSizeConstraints::GetMaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    r.Property(u"MaxWidth", &TSizeConstraints::GetMaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    r.Property(u"MinHeight", &TSizeConstraints::GetMinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    r.Property(u"MinWidth", &TSizeConstraints::GetMinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

namespace {

void CheckSize(TConstraintSize Value) {
    if (Value < 0) throw ERangeError(SRangeError);
}

} // namespace

TSizeConstraints::TSizeConstraints(TControl* Control) : FControl(Control) {}

// Copies the fields directly rather than through the setters, so listeners get one notification
// after all four limits are in place, even when nothing differs.
void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* c = dynamic_cast<TSizeConstraints*>(Source)) {
        FMinHeight = c->FMinHeight;
        FMaxHeight = c->FMaxHeight;
        FMinWidth = c->FMinWidth;
        FMaxWidth = c->FMaxWidth;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::SetMaxHeight(TConstraintSize Value) {
    CheckSize(Value);
    if (Value == FMaxHeight) return;
    FMaxHeight = Value;
    // With a minimum of 50, a maximum of 30 lowers the minimum to 30; a maximum of 0 means no
    // limit and leaves it at 50.
    if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
    Change();
}

void TSizeConstraints::SetMaxWidth(TConstraintSize Value) {
    CheckSize(Value);
    if (Value == FMaxWidth) return;
    FMaxWidth = Value;
    if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
    Change();
}

void TSizeConstraints::SetMinHeight(TConstraintSize Value) {
    CheckSize(Value);
    if (Value == FMinHeight) return;
    FMinHeight = Value;
    // With a maximum of 40, a minimum of 60 raises the maximum to 60; a maximum of 0 stays
    // unlimited.
    if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
    Change();
}

void TSizeConstraints::SetMinWidth(TConstraintSize Value) {
    CheckSize(Value);
    if (Value == FMinWidth) return;
    FMinWidth = Value;
    if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
    Change();
}

void TSizeConstraints::Change() {
    if (OnChange) OnChange(this);
}

TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

} // namespace velmora
