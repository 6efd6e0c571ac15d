// What the two halves of the select fields dialog share.
#pragma once

#include "platform/rtl/types.h"

#include <vector>

namespace velmora {
class TDataSet;
}

namespace velmora::selfld {

// The designer of the form or module that owns the dataset hears that it
// changed.
void kxDataModuleChanged(TDataSet* DataSet);

// The parts of a settings line between separators (an empty line has one
// empty part).
std::vector<String> Split(const String& Line, Char Separator);

// The notebook page that shows a control-type kind's parameters; empty for
// a kind the dialog does not know.
String PageOfKind(const String& Kind);

} // namespace velmora::selfld
