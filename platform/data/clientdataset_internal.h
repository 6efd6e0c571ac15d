// The client dataset's private records, shared by its sources: a record
// buffer of the window, and an index (its columns, directions and order).
#pragma once

#include "platform/data/clientdataset.h"

#include <vector>

namespace velmora {

struct TCustomClientDataSet::TBuf {
    TRecId RecId = NoRec;       // the stored record, or the one an insert displaced
    TBookmarkFlag Flag = bfCurrent;
    Boolean HasValues = false;  // the buffer holds its own values (edit, insert, keys)
    TRowValues Values;
};

struct TCustomClientDataSet::TIndex {
    String Name;
    String Fields;
    TIndexOptions Options;
    std::vector<Integer> Cols;
    std::vector<Boolean> Desc;
    std::vector<Boolean> CaseIns;
    Boolean Natural = false;
    Boolean Temporary = false;  // made for IndexFieldNames
    std::vector<TRecId> Order;
};

} // namespace velmora
