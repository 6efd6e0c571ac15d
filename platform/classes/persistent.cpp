#include "platform/classes/persistent.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

namespace {

String Substitute2(const String& fmt, const String& a, const String& b) {
    // The assign error has exactly two %s slots; kept free of Format so the
    // object model does not depend on the formatting unit.
    String out;
    int slot = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == u'%' && i + 1 < fmt.size() && fmt[i + 1] == u's') {
            out += slot++ == 0 ? a : b;
            ++i;
        } else {
            out += fmt[i];
        }
    }
    return out;
}

} // namespace

void TPersistent::Assign(TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
    String sourceName = Source ? Source->ClassName() : String(u"nil");
    throw EConvertError(Substitute2(SAssignError, sourceName, ClassName()));
}

void TPersistent::DefineProperties(TFiler*) {}

String TPersistent::GetNamePath() const {
    String result = ClassName();
    // A persistent owned by another shows its owner's path first.
    if (TPersistent* owner = GetOwner()) {
        String ownerPath = owner->GetNamePath();
        if (!ownerPath.empty()) result = ownerPath + u"." + result;
    }
    return result;
}

} // namespace velmora
