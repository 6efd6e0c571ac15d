/*
 * Holds four edge distances for a control and reports changes through OnChange. Every setter and
 * Assign ends in SetBounds, so one call that alters several sides gives one notice, and a call
 * that alters none gives none.
 */
#include "platform/controls/margins.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/control.h"

namespace velmora {

VELMORA_PUBLISHED(TMargins) {
    // A side counts as stored only while it differs from FDefault: a left margin of 3 is left out,
    // a left padding of 3 is kept.
    r.Property(u"Left", &TMargins::GetLeft, &TMargins::SetLeft).Stored(&TMargins::IsLeftStored);
    r.Property(u"Top", &TMargins::GetTop, &TMargins::SetTop).Stored(&TMargins::IsTopStored);
    r.Property(u"Right", &TMargins::GetRight, &TMargins::SetRight).Stored(&TMargins::IsRightStored);
    r.Property(u"Bottom", &TMargins::GetBottom, &TMargins::SetBottom).Stored(&TMargins::IsBottomStored);
}

TMargins::TMargins(TControl* Control) : TMargins(Control, 3) {}

TMargins::TMargins(TControl* Control, Integer Default)
    : FControl(Control), FDefault(Default), FLeft(Default), FTop(Default), FRight(Default), FBottom(Default) {}

TPadding::TPadding(TControl* Control) : TMargins(Control, 0) {}

void TMargins::Assign(TPersistent* Source) {
    // Copies the four distances only; the target keeps its own control, default and OnChange
    // handler.
    if (auto* m = dynamic_cast<TMargins*>(Source)) {
        SetBounds(m->FLeft, m->FTop, m->FRight, m->FBottom);
        return;
    }
    TPersistent::Assign(Source);
}

void TMargins::SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
    if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom) return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    Change();
}

void TMargins::Change() {
    if (OnChange) OnChange(this);
}

TPersistent* TMargins::GetOwner() const { return FControl; }

} // namespace velmora
