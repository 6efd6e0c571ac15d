// Helpers the data-aware edit's sources share.
#pragma once

#include "platform/controls/wincontrol.h"
#include "platform/data/dataset.h"

namespace velmora::kxdbedit_detail {

// Calls a control's own key handling as its class would.
struct TKeyAccess : TWinControl {
    using TWinControl::KeyDown;
    using TWinControl::KeyPress;
};

inline Boolean IsEditingState(TDataSet* DataSet) {
    return DataSet && (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert);
}

inline Boolean IsIntegerType(TFieldType T) {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc || T == ftLargeint ||
           T == ftShortint || T == ftByte || T == ftLongWord;
}

inline Boolean IsFloatType(TFieldType T) {
    return T == ftFloat || T == ftCurrency || T == ftBCD || T == ftFMTBcd || T == ftSingle || T == ftExtended;
}

} // namespace velmora::kxdbedit_detail
