#include "platform/data/standins.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/datalink.h"

namespace velmora {

namespace {
// Keeps a reference to another component valid across its removal.
void SetRef(TComponent* Self, TComponent*& Ref, TComponent* Value) {
    // The registration with the old component is withdrawn before the pointer is overwritten,
    // since afterwards nothing would know whom to withdraw it from. Setting the same component
    // twice withdraws and registers again, which ends in the same state.
    if (Ref) Ref->RemoveFreeNotification(Self);
    Ref = Value;
    // Null is a valid value and means no link. The destructors use it to drop the registration
    // without making a new one.
    if (Value) Value->FreeNotification(Self);
}
} // namespace

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {}
// Without this, a connection that outlives the dataset would keep a registration for a destroyed
// object and could notify it later.
TCustomADODataSet::~TCustomADODataSet() { SetRef(this, FConnection, nullptr); }
void TCustomADODataSet::SetConnection(TComponent* Value) { SetRef(this, FConnection, Value); }
void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomClientDataSet::Notification(AComponent, Operation);
    // The pointer is only cleared, not passed to SetRef, because the component is already being
    // removed. The comparison matters: notices about other components arrive here too and must
    // leave the link alone.
    if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

TADODataSet::TADODataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

// The base starts at cmdText, which suits a dataset driven by CommandText. A table is driven by
// TableName, so its command type is switched here, and TADOTable does not publish CommandType.
TADOTable::TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) { SetCommandType(cmdTable); }

TIBCustomDataSet::TIBCustomDataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {}
TIBCustomDataSet::~TIBCustomDataSet() { SetRef(this, FDatabase, nullptr); }
// Replacing one database by another moves the registration along: the old one is told to forget
// this dataset, the new one to remember it.
void TIBCustomDataSet::SetDatabase(TComponent* Value) { SetRef(this, FDatabase, Value); }
void TIBCustomDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomClientDataSet::Notification(AComponent, Operation);
    // After this GetDatabase answers null, so callers have to expect a link that vanishes while
    // the dataset lives on.
    if (Operation == opRemove && AComponent == FDatabase) FDatabase = nullptr;
}

TFDDataSet::TFDDataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {}

// The SQL list is made with the object and lives as long as it does. SetSQL assigns into it
// without a null test and relies on this.
TFDRdbmsDataSet::TFDRdbmsDataSet(TComponent* AOwner)
    : TFDDataSet(AOwner), FSQL(std::make_unique<TStringList>()) {}
TFDRdbmsDataSet::~TFDRdbmsDataSet() { SetRef(this, FConnection, nullptr); }
void TFDRdbmsDataSet::SetConnection(TComponent* Value) { SetRef(this, FConnection, Value); }
void TFDRdbmsDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    // The inherited handler runs first so that links held by the base classes are cleared as well;
    // leaving out the call would let those dangle.
    TFDDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

TSQLDataSet::TSQLDataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {}
// The destructor body runs while the members and the base part still exist, so the connection can
// still be given a valid component to forget.
TSQLDataSet::~TSQLDataSet() { SetRef(this, FSQLConnection, nullptr); }
void TSQLDataSet::SetSQLConnection(TComponent* Value) { SetRef(this, FSQLConnection, Value); }
void TSQLDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomClientDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSQLConnection) FSQLConnection = nullptr;
}

TUniTable::TUniTable(TComponent* AOwner) : TCustomClientDataSet(AOwner) {}
// FConnection is not owned. Destroying the table ends the link but leaves the connection component
// itself alive.
TUniTable::~TUniTable() { SetRef(this, FConnection, nullptr); }
void TUniTable::SetConnection(TComponent* Value) { SetRef(this, FConnection, Value); }
void TUniTable::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomClientDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

// ---- published members

VELMORA_PUBLISHED(TCustomClientDataSet) {
    // Listed by the extended type information for every client dataset.
    r.Property(u"IndexDefs", &TCustomClientDataSet::GetIndexDefs, &TCustomClientDataSet::SetIndexDefs).Public();
}

// IndexDefs appears here although the common base registers it too: the base entry is marked
// Public, while this one is an ordinary published entry.
VELMORA_PUBLISHED(TClientDataSet) {
    r.Property(u"CommandText", &TClientDataSet::GetCommandText, &TClientDataSet::SetCommandText);
    r.Property(u"FileName", &TClientDataSet::GetFileName, &TClientDataSet::SetFileName);
    r.Property(u"FieldDefs", &TClientDataSet::GetFieldDefs, &TClientDataSet::SetFieldDefs);
    r.Property(u"IndexDefs", &TClientDataSet::GetIndexDefs, &TClientDataSet::SetIndexDefs);
    r.Property(u"IndexFieldNames", &TClientDataSet::GetIndexFieldNames, &TClientDataSet::SetIndexFieldNames);
    r.Property(u"IndexName", &TClientDataSet::GetIndexName, &TClientDataSet::SetIndexName);
    r.Property(u"MasterFields", &TClientDataSet::GetMasterFields, &TClientDataSet::SetMasterFields);
    r.Property(u"MasterSource", &TClientDataSet::GetMasterSource, &TClientDataSet::SetMasterSource);
    r.Property(u"Params", &TClientDataSet::GetParams, &TClientDataSet::SetParams);
    r.Property(u"ProviderName", &TClientDataSet::GetProviderName, &TClientDataSet::SetProviderName);
    // Default names the value that counts as unchanged for this property, so it has to agree with
    // what a newly made dataset answers.
    r.Property(u"ReadOnly", &TClientDataSet::GetReadOnly, &TClientDataSet::SetReadOnly).Default(false);
}

VELMORA_PUBLISHED(TSimpleDataSet) {
    r.Property(u"Connection", &TSimpleDataSet::GetConnection, &TSimpleDataSet::SetConnection);
    // There is a getter and no setter, so the inner dataset can be reached by name but not
    // replaced.
    r.Property(u"DataSet", &TSimpleDataSet::GetDataSet);
    r.Property(u"IndexFieldNames", &TSimpleDataSet::GetIndexFieldNames, &TSimpleDataSet::SetIndexFieldNames);
    r.Property(u"IndexName", &TSimpleDataSet::GetIndexName, &TSimpleDataSet::SetIndexName);
    r.Property(u"ReadOnly", &TSimpleDataSet::GetReadOnly, &TSimpleDataSet::SetReadOnly).Default(false);
}

VELMORA_PUBLISHED(TDataSetProvider) {
    r.Property(u"DataSet", &TDataSetProvider::GetDataSet, &TDataSetProvider::SetDataSet);
}

// The base registers nothing of its own. Each descendant lists what it wants from the accessors
// inherited here, which lets TADODataSet show CommandType while TADOTable leaves it out.
VELMORA_PUBLISHED(TCustomADODataSet) {}

VELMORA_PUBLISHED(TADODataSet) {
    r.Property(u"CommandText", &TADODataSet::GetCommandText, &TADODataSet::SetCommandText);
    // This repeats the initial value of FCommandType in the class. The two must be changed
    // together, or a new dataset would no longer hold its declared default.
    r.Property(u"CommandType", &TADODataSet::GetCommandType, &TADODataSet::SetCommandType).Default(cmdText);
    r.Property(u"Connection", &TADODataSet::GetConnection, &TADODataSet::SetConnection);
    r.Property(u"ConnectionString", &TADODataSet::GetConnectionString, &TADODataSet::SetConnectionString);
    r.Property(u"CursorLocation", &TADODataSet::GetCursorLocation, &TADODataSet::SetCursorLocation)
        .Default(clUseClient);
    r.Property(u"IndexFieldNames", &TADODataSet::GetIndexFieldNames, &TADODataSet::SetIndexFieldNames);
    r.Property(u"IndexName", &TADODataSet::GetIndexName, &TADODataSet::SetIndexName);
    r.Property(u"MasterFields", &TADODataSet::GetMasterFields, &TADODataSet::SetMasterFields);
    r.Property(u"MasterSource", &TADODataSet::GetMasterSource, &TADODataSet::SetMasterSource);
    // Zero is also the initial value of FMaxRecords, so a dataset nobody has configured reports
    // the default.
    r.Property(u"MaxRecords", &TADODataSet::GetMaxRecords, &TADODataSet::SetMaxRecords).Default(0);
}

VELMORA_PUBLISHED(TADOTable) {
    r.Property(u"Connection", &TADOTable::GetConnection, &TADOTable::SetConnection);
    r.Property(u"ConnectionString", &TADOTable::GetConnectionString, &TADOTable::SetConnectionString);
    r.Property(u"CursorLocation", &TADOTable::GetCursorLocation, &TADOTable::SetCursorLocation).Default(clUseClient);
    r.Property(u"IndexFieldNames", &TADOTable::GetIndexFieldNames, &TADOTable::SetIndexFieldNames);
    r.Property(u"IndexName", &TADOTable::GetIndexName, &TADOTable::SetIndexName);
    r.Property(u"MasterFields", &TADOTable::GetMasterFields, &TADOTable::SetMasterFields);
    r.Property(u"MasterSource", &TADOTable::GetMasterSource, &TADOTable::SetMasterSource);
    r.Property(u"MaxRecords", &TADOTable::GetMaxRecords, &TADOTable::SetMaxRecords).Default(0);
    // TADOTable declares no read-only accessors; these come from the client dataset beneath it.
    // TADODataSet has them as well but does not publish the property.
    r.Property(u"ReadOnly", &TADOTable::GetReadOnly, &TADOTable::SetReadOnly).Default(false);
    r.Property(u"TableName", &TADOTable::GetTableName, &TADOTable::SetTableName);
}

VELMORA_PUBLISHED(TIBCustomDataSet) {
    r.Property(u"Database", &TIBCustomDataSet::GetDatabase, &TIBCustomDataSet::SetDatabase);
}

// No connection is listed at this level because TFDDataSet has no field for one. TFDRdbmsDataSet
// adds it, so code looking for Connection finds it only from that class down.
VELMORA_PUBLISHED(TFDDataSet) {
    r.Property(u"IndexFieldNames", &TFDDataSet::GetIndexFieldNames, &TFDDataSet::SetIndexFieldNames);
    r.Property(u"IndexName", &TFDDataSet::GetIndexName, &TFDDataSet::SetIndexName);
    r.Property(u"MasterFields", &TFDDataSet::GetMasterFields, &TFDDataSet::SetMasterFields);
    r.Property(u"MasterSource", &TFDDataSet::GetMasterSource, &TFDDataSet::SetMasterSource);
}

VELMORA_PUBLISHED(TFDRdbmsDataSet) {
    r.Property(u"Connection", &TFDRdbmsDataSet::GetConnection, &TFDRdbmsDataSet::SetConnection);
    // Writing this property copies the lines into the list the dataset owns; reading it gives that
    // list itself, so edits made through it take effect directly.
    r.Property(u"SQL", &TFDRdbmsDataSet::GetSQL, &TFDRdbmsDataSet::SetSQL);
}

VELMORA_PUBLISHED(TSQLDataSet) {
    r.Property(u"CommandText", &TSQLDataSet::GetCommandText, &TSQLDataSet::SetCommandText);
    // The default belongs to TSQLCommandType, a different enumeration from the one behind
    // CommandType in TADODataSet, although the property name is the same.
    r.Property(u"CommandType", &TSQLDataSet::GetCommandType, &TSQLDataSet::SetCommandType).Default(ctQuery);
    r.Property(u"Params", &TSQLDataSet::GetParams, &TSQLDataSet::SetParams);
    // The link is published as SQLConnection here, not Connection, so a lookup by name has to try
    // both spellings to cover every family.
    r.Property(u"SQLConnection", &TSQLDataSet::GetSQLConnection, &TSQLDataSet::SetSQLConnection);
}

VELMORA_PUBLISHED(TUniTable) {
    r.Property(u"Connection", &TUniTable::GetConnection, &TUniTable::SetConnection);
    r.Property(u"IndexFieldNames", &TUniTable::GetIndexFieldNames, &TUniTable::SetIndexFieldNames);
    r.Property(u"IndexName", &TUniTable::GetIndexName, &TUniTable::SetIndexName);
    r.Property(u"MasterFields", &TUniTable::GetMasterFields, &TUniTable::SetMasterFields);
    r.Property(u"MasterSource", &TUniTable::GetMasterSource, &TUniTable::SetMasterSource);
    // TableName is backed by a field of TUniTable itself, while the index and master properties
    // above it come from the client dataset.
    r.Property(u"TableName", &TUniTable::GetTableName, &TUniTable::SetTableName);
}

} // namespace velmora
