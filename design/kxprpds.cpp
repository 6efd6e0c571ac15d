/*
 * Offers only named datasets in the inspector's drop-down: GetValues runs the inherited
 * enumeration with kxGetStrProc as its callback, which resolves each name through the designer and
 * forwards matches to FProc.
 */
#include "design/kxprpds.h"

#include "foundation/kxcommon.h"
#include "platform/data/dataset.h"

namespace velmora {

void TkxDataSetProperty::GetValues(const TGetStrProc& Proc) {
    FProc = &Proc;
    try {
        TComponentProperty::GetValues([this](const String& S) { kxGetStrProc(S); });
    } catch (...) {
        // A throw must not leave FProc pointing at a finished call's Proc.
        FProc = nullptr;
        throw;
    }
    FProc = nullptr;
}

void TkxDataSetProperty::kxGetStrProc(const String& S) {
    if (!FProc || !GetDesigner()) return;
    auto* dataSet = dynamic_cast<TDataSet*>(GetDesigner()->GetComponent(S));
    if (kxDataSet(dataSet) && !dataSet->GetName().empty()) (*FProc)(S);
}

} // namespace velmora
