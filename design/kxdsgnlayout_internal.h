// Building the design windows in code, as their form resources lay them
// out at 96 dots per inch.
#pragma once

#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/controls/wincontrol.h"

namespace velmora::design {

template <class C>
C* Place(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T, Integer W, Integer H) {
    auto* c = new C(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(L, T, W, H);
    return c;
}

inline TLabel* PlaceLabel(TWinControl* Parent, TComponent* Owner, const Char* Name, const String& Caption,
                          Integer L, Integer T) {
    auto* l = new TLabel(Owner);
    l->SetName(Name);
    l->SetParent(Parent);
    l->SetCaption(Caption);
    l->SetLeft(L);
    l->SetTop(T);
    return l;
}

// An OK or Cancel bitmap button that closes its form with its result.
inline TBitBtn* PlaceBitBtn(TWinControl* Parent, TComponent* Owner, const Char* Name, TBitBtnKind Kind, Integer L,
                            Integer T, Integer W, Integer H) {
    auto* b = Place<TBitBtn>(Parent, Owner, Name, L, T, W, H);
    b->SetKind(Kind);
    b->SetModalResult(Kind == bkOK ? mrOk : mrCancel);
    return b;
}

} // namespace velmora::design
