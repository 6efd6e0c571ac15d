// Components read from form text, as a form file holds it:
//     auto read = ReadFormText(u"object Intl1: TkxIntl\n  Connected = True\nend\n");
//     auto* intl = ReadFormTextAs<TkxIntl>(text, holder);
// Classes must be registered (or be the platform's own) as for any form
// file; what the reader raises passes on to the test.
#pragma once

#include "platform/classes/component.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora::test {

// A new component read from Text.
std::unique_ptr<TComponent> ReadFormText(const String& Text);
// Reads Text into Root (its properties and the components it owns).
void ReadFormText(const String& Text, TComponent* Root);

// The component read from Text as a T, held by Holder; null (and Holder
// still holding it) when it is of another class.
template <class T>
T* ReadFormTextAs(const String& Text, std::unique_ptr<TComponent>& Holder) {
    Holder = ReadFormText(Text);
    return dynamic_cast<T*>(Holder.get());
}

// The component Root owns under Name, as a T; null when there is none or it
// is of another class.
template <class T>
T* FindComponentAs(TComponent* Root, const String& Name) {
    return dynamic_cast<T*>(Root->FindComponent(Name));
}

} // namespace velmora::test
