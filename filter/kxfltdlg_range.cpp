// The index range that narrows the pack's table before the record test
// looks at its records. Everything goes through the table's variable
// protocol; a variable the table does not answer comes back Null and the
// step does nothing for that criterion. The record test still checks every
// criterion afterwards, so a range may admit more than the criteria do,
// never less.
#include "filter/kxfltdlg.h"

#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/strutils.h"

namespace velmora {

namespace {

Boolean Answered(const Variant& V) { return !VarIsNull(V) && !VarIsEmpty(V); }

Boolean IsTextType(TFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }

// A criterion the range may stand for: it names its field, passes what
// matches, and holds one value, not tokens joined by an operator.
Boolean FitsRange(TkxFilterDialog* Dialog, TkxFieldInfo* Info) {
    if (Info->NonMatching) return false;
    Boolean isOr = false, isAnd = false;
    if (!kxGetFilterOperator(Info->FilterValue, Dialog->GetFieldOperators(), isOr, isAnd).empty()) return false;
    if (Info->FieldName.empty()) Info->FieldName = kxGetFieldNameFromTitle(Dialog->GetPrimaryDataSet(), Info->DisplayLabel);
    return true;
}

} // namespace

// The end of a text range on an index. Padding with UpperRangePadChar (the
// letter z) would shut out every text that goes on with a character above
// it after the bound ("smi" would not reach "smiß" or "smi{"), so the end
// is the bound followed by the greatest character there is, which every
// such text sorts below by code point, with or without ASCII case folding.
// A pad character of 0 keeps the bound as it is; bounds of other types
// are never padded.
String TkxFilterDialog::RangeEnd(TField* IndexField, const String& Value) {
    if (FUpperRangePadChar == 0 || !IndexField || !IsTextType(IndexField->GetDataType())) return Value;
    return Value + String(u"\U0010FFFF");
}

void TkxFilterDialog::SetTableRange(TDataSet* DataSet) {
    if (kxGetControlMasterSource(DataSet)) return;
    if (FRangeApplied) {
        const Boolean old = SkipClearFieldInfo;
        SkipClearFieldInfo = true;
        try {
            kxSetVariable(DataSet, u"FastCancelRange", Variant::Null());
        } catch (...) {
            SkipClearFieldInfo = old;
            throw;
        }
        SkipClearFieldInfo = old;
        FRangeApplied = false;
    }

    if (FFilterOptimization == fdUseActiveIndex) {
        const Variant count = kxGetVariable(DataSet, u"INDEXFIELDCOUNT");
        if (!Answered(count) || count.AsInteger() <= 0) return;
        auto* indexField = dynamic_cast<TField*>(kxGetVariableObject(DataSet, u"IndexFields", 0));
        for (Integer i = 0; i < FieldInfo->GetCount(); ++i) {
            auto* info = static_cast<TkxFieldInfo*>(FieldInfo->Get(i));
            if (!FitsRange(this, info)) continue;
            if (SetCriterionRange(DataSet, info, indexField)) {
                FRangeApplied = true;
                return;
            }
        }
        return;
    }

    if (FFilterOptimization == fdUseAllIndexes) {
        for (Integer i = 0; i < FieldInfo->GetCount(); ++i) {
            auto* info = static_cast<TkxFieldInfo*>(FieldInfo->Get(i));
            if (!FitsRange(this, info)) continue;
            const Boolean isRange = info->MatchType == fdMatchRange;
            const Boolean isValue = info->MatchType == fdMatchExact || info->MatchType == fdMatchStart;
            if (!isRange && !isValue) continue;
            const Boolean first = isRange ? false : info->CaseSensitive;
            String index = FieldstoIndexWithCase(info->FieldName, first);
            if (index.empty() || index == u"?") index = FieldstoIndexWithCase(info->FieldName, !first);
            if (index.empty() || index == u"?") continue;
            kxSetVariable(DataSet, u"IndexName", index);
            if (isValue && info->FilterValue.empty()) continue;
            auto* indexField = dynamic_cast<TField*>(kxGetVariableObject(DataSet, u"IndexFields", 0));
            if (SetCriterionRange(DataSet, info, indexField)) FRangeApplied = true;
            return;
        }
    }
}

Boolean TkxFilterDialog::SetCriterionRange(TDataSet* DataSet, TkxFieldInfo* Info, TField* IndexField) {
    const Variant indexName = kxGetVariable(DataSet, u"indexFieldName");
    if (!Answered(indexName) || !kxEqualStr(indexName.AsString(), Info->FieldName)) return false;
    switch (Info->MatchType) {
    case fdMatchExact:
        if (Info->FilterValue.empty()) return false;
        kxGetVariableWithParams2(DataSet, u"SetRange", {Info->FilterValue}, {Info->FilterValue});
        return true;
    case fdMatchStart:
        if (Info->FilterValue.empty() || !IndexField || !IsTextType(IndexField->GetDataType())) return false;
        kxGetVariableWithParams2(DataSet, u"SetRange", {Info->FilterValue}, {RangeEnd(IndexField, Info->FilterValue)});
        return true;
    case fdMatchRange:
        if (!Info->MinValue.empty() && !Info->MaxValue.empty()) {
            kxGetVariableWithParams2(DataSet, u"SetRange", {Info->MinValue}, {RangeEnd(IndexField, Info->MaxValue)});
        } else if (!Info->MinValue.empty()) {
            kxGetVariableWithParams2(DataSet, u"kxSetRangeStart", {Info->MinValue}, {});
        } else if (!Info->MaxValue.empty()) {
            kxSetVariable(DataSet, u"SetRangeStart", Variant::Null());
            kxSetVariable(DataSet, u"SetRangeEnd", Variant::Null());
            if (IndexField) IndexField->SetAsString(RangeEnd(IndexField, Info->MaxValue));
            kxSetVariable(DataSet, u"ApplyRange", Variant::Null());
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}

} // namespace velmora
