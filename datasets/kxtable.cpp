#include "datasets/kxtable.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/fileutils.h"

#include <utility>

namespace velmora {

VELMORA_PUBLISHED(TkxTable) {
    using Self = TkxTable;
    r.Property(u"DatabaseName", &Self::GetDatabaseName, &Self::SetDatabaseName);
    r.Property(u"TableName", &Self::GetTableName, &Self::SetTableName);
    r.Property(u"LookupFields", &Self::GetLookupFields, &Self::SetLookupFields);
    r.Property(u"LookupLinks", &Self::GetLookupLinks, &Self::SetLookupLinks);
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"SyncSQLByRange", &Self::GetSyncSQLByRange, &Self::SetSyncSQLByRange);
    r.Property(u"NarrowSearch", &Self::GetNarrowSearch, &Self::SetNarrowSearch);
    r.Property(u"NarrowSearchUpperChar", &Self::GetNarrowSearchUpperChar, &Self::SetNarrowSearchUpperChar)
        .Default(255);
    r.Property(u"ValidateWithMask", &Self::GetValidateWithMask, &Self::SetValidateWithMask);
    r.Event(u"OnInvalidValue", &Self::OnInvalidValue);
    r.Property(u"IndexFieldName", &Self::GetIndexFieldName, &Self::SetIndexFieldName).Public();
    r.Property(u"IsSequencable", &Self::GetIsSequencable).Public();
    // In the order name lookup lists them.
    r.Method(u"SetToIndexContainingFields", &Self::SetToIndexContainingFields);
    r.Method(u"SetToIndexContainingField", &Self::SetToIndexContainingField);
    r.Method(u"GetVariableWithParams", &Self::GetVariableWithParams);
    r.Method(u"GetVariableWithParams2", &Self::GetVariableWithParams2);
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"SetVariable", &Self::SetVariable);
    r.Method(u"SetVariableObject", &Self::SetVariableObject);
    r.Method(u"kxFilterField", &Self::kxFilterField);
    r.Method(u"kxFindRecord", &Self::kxFindRecord);
}

VELMORA_INITIALIZATION(kxtable, 10010) { RegisterClass(TkxTable::StaticClass()); }

TkxTable::TkxTable(TComponent* AOwner)
    : TClientDataSet(AOwner), FLookupFields(std::make_unique<TStringList>()),
      FLookupLinks(std::make_unique<TStringList>()), FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()), FLookupTables(std::make_unique<TList>()),
      FFilterParam(std::make_unique<TParam>(nullptr)) {}

// The lookup tables are components this table owns; the list only names them.
TkxTable::~TkxTable() = default;

void TkxTable::OpenCursor(Boolean InfoQuery) {
    if (!FTableName.empty()) {
        const String path = FDatabaseName.empty() ? FTableName : IncludeTrailingPathDelimiter(FDatabaseName) + FTableName;
        if (!FileExists(path)) throw EDatabaseError(u"Table " + path + u" does not exist");
        SetFileName(path);
    }
    TClientDataSet::OpenCursor(InfoQuery);
    FIsSequencable = IsParadoxTable();
}

void TkxTable::CloseCursor() {
    FIsSequencable = false;
    TClientDataSet::CloseCursor();
}

void TkxTable::DoAfterOpen() {
    if (!FPendingIndexFields.empty()) {
        const String fields = std::exchange(FPendingIndexFields, String());
        const String name = FieldsToIndex(fields);
        if (name != u"?") SetIndexName(name);
        else SetIndexFieldNames(fields);
    }
    TClientDataSet::DoAfterOpen();
}

void TkxTable::DoBeforePost() {
    TClientDataSet::DoBeforePost();
    if (FValidateWithMask) kxValidatePictureFields(this, OnInvalidValue);
}

void TkxTable::DoOnCalcFields() {
    kxDataSetRemoveObsolete(this, FLookupFields.get(), FLookupLinks.get(), FControlType.get());
    kxDataSetDoOnCalcFields(this, FLookupFields.get(), FLookupLinks.get(), FLookupTables.get());
    TClientDataSet::DoOnCalcFields();
}

} // namespace velmora
