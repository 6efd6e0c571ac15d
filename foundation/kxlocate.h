// Finding a record by the value of one field. kxFindMatch takes the fastest
// road the dataset offers (a key lookup on the pack's table index, the
// dataset's own Locate, else a record-by-record scan that knows floats,
// memos and rich text) and makes the matching record current, centred in
// bound controls. A search that finds nothing leaves the dataset on the
// record where it started, whichever road it took.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/rtl/types.h"

namespace velmora {

class TDataSet;

// FromBeginning searches from the first record and tests it; otherwise the
// search starts at the record after the current one. UseLocateMethod asks
// for the dataset's Locate on exact and start matches from the beginning.
// True when a matching record is now current. A missing field shows the
// warning "Field <name> not found." and answers False.
Boolean kxFindMatch(Boolean FromBeginning, TDataSet* DataSet, const String& SearchField, const String& SearchValue,
                    TkxLocateMatchType MatchType, Boolean CaseSensitive, Boolean UseLocateMethod);

} // namespace velmora
