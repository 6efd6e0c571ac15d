// The published members of the engine datasets: what form files store and
// what the pack reads and writes by name.
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/datalink.h"
#include "platform/dbengine/dbtables.h"

namespace velmora {

// Registers, class by class, the properties that can be reached by name, each tied to a getter and
// a setter. Reading and writing by name therefore runs the same accessors as code does, with their
// checks and side effects. The quoted names are what form files hold, so changing one breaks
// stored forms, while renaming an accessor does not. Flags, enumerations and numbers state a
// Default; names and object properties do not.
VELMORA_PUBLISHED(TSession) {
    r.Property(u"KeepConnections", &TSession::GetKeepConnections, &TSession::SetKeepConnections).Default(true);
    r.Property(u"PrivateDir", &TSession::GetPrivateDir, &TSession::SetPrivateDir);
    r.Property(u"SessionName", &TSession::GetSessionName, &TSession::SetSessionName);
}

// Entries stand in alphabetical order, as in the other blocks, so Connected comes before
// DatabaseName and the other connection settings.
VELMORA_PUBLISHED(TDatabase) {
    r.Property(u"AliasName", &TDatabase::GetAliasName, &TDatabase::SetAliasName);
    r.Property(u"Connected", &TDatabase::GetConnected, &TDatabase::SetConnected).Default(false);
    r.Property(u"DatabaseName", &TDatabase::GetDatabaseName, &TDatabase::SetDatabaseName);
    r.Property(u"DriverName", &TDatabase::GetDriverName, &TDatabase::SetDriverName);
    r.Property(u"Exclusive", &TDatabase::GetExclusive, &TDatabase::SetExclusive).Default(false);
    r.Property(u"KeepConnection", &TDatabase::GetKeepConnection, &TDatabase::SetKeepConnection).Default(true);
    r.Property(u"LoginPrompt", &TDatabase::GetLoginPrompt, &TDatabase::SetLoginPrompt).Default(true);
    r.Property(u"ReadOnly", &TDatabase::GetReadOnly, &TDatabase::SetReadOnly).Default(false);
    r.Property(u"SessionName", &TDatabase::GetSessionName, &TDatabase::SetSessionName);
    r.Property(u"TransIsolation", &TDatabase::GetTransIsolation, &TDatabase::SetTransIsolation)
        .Default(tiReadCommitted);
}

// Adds no properties of its own.
VELMORA_PUBLISHED(TBDEDataSet) {}

// TQuery and TStoredProc derive from this class, and their own blocks do not repeat these two.
VELMORA_PUBLISHED(TDBDataSet) {
    r.Property(u"DatabaseName", &TDBDataSet::GetDatabaseName, &TDBDataSet::SetDatabaseName);
    r.Property(u"SessionName", &TDBDataSet::GetSessionName, &TDBDataSet::SetSessionName);
}

VELMORA_PUBLISHED(TTable) {
    r.Property(u"Exclusive", &TTable::GetExclusive, &TTable::SetExclusive).Default(false);
    // The pack reads the index definitions by name (the extended listing).
    r.Property(u"IndexDefs", &TTable::GetIndexDefs, &TTable::SetIndexDefs).Public();
    r.Property(u"IndexFieldNames", &TTable::GetIndexFieldNames, &TTable::SetIndexFieldNames);
    r.Property(u"IndexName", &TTable::GetIndexName, &TTable::SetIndexName);
    r.Property(u"MasterFields", &TTable::GetMasterFields, &TTable::SetMasterFields);
    r.Property(u"MasterSource", &TTable::GetMasterSource, &TTable::SetMasterSource);
    r.Property(u"ReadOnly", &TTable::GetReadOnly, &TTable::SetReadOnly).Default(false);
    r.Property(u"TableName", &TTable::GetTableName, &TTable::SetTableName);
    r.Property(u"TableType", &TTable::GetTableType, &TTable::SetTableType).Default(ttDefault);
}

VELMORA_PUBLISHED(TQuery) {
    // The setter raises an error when the source would make the query its own master.
    r.Property(u"DataSource", &TQuery::GetDataSource, &TQuery::SetDataSource);
    // The setter calls CheckInactive, as the one for UniDirectional does, so both are to be set
    // while the query is closed.
    r.Property(u"RequestLive", &TQuery::GetRequestLive, &TQuery::SetRequestLive).Default(false);
    // Assigning the lines fires QueryChanged, which closes an open query and rebuilds its
    // parameters.
    r.Property(u"SQL", &TQuery::GetSQL, &TQuery::SetSQL);
    r.Property(u"UniDirectional", &TQuery::GetUniDirectional, &TQuery::SetUniDirectional).Default(false);
    r.Property(u"UpdateMode", &TQuery::GetUpdateMode, &TQuery::SetUpdateMode).Default(upWhereAll);
}

VELMORA_PUBLISHED(TStoredProc) {
    r.Property(u"Overload", &TStoredProc::GetOverload, &TStoredProc::SetOverload).Default(0);
    // The setter clears the parameters and creates them from the registered definition, so a
    // procedure has to be registered before its name is set for them to appear.
    r.Property(u"StoredProcName", &TStoredProc::GetStoredProcName, &TStoredProc::SetStoredProcName);
}

} // namespace velmora
