// Datasets of other data-access families the pack recognises by class name.
// They are client datasets underneath and publish what those families
// publish that the pack reads (CursorLocation, Connection, CommandType,
// CommandText, TableName, Database ...), so each by-name path can be taken.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/data/clientdataset.h"

#include <memory>

namespace velmora {

VELMORA_ENUM(TCursorLocation, clUseServer, clUseClient);
// Separate from TSQLCommandType on purpose of type: both sit behind a property called CommandType,
// so code that reads it by name must know which enumeration it got before it compares values.
VELMORA_ENUM(TCommandType, cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect);
VELMORA_ENUM(TSQLCommandType, ctQuery, ctTable, ctStoredProc, ctServerMethod);

// Holds the connection settings shared by TADODataSet and TADOTable. Apart from SetConnection the
// setters merely store the value: they do not open, close or check anything.
class TCustomADODataSet : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TCustomADODataSet, TCustomClientDataSet)
public:
    explicit TCustomADODataSet(TComponent* AOwner);
    ~TCustomADODataSet() override;
    TCursorLocation GetCursorLocation() const { return FCursorLocation; }
    void SetCursorLocation(TCursorLocation Value) { FCursorLocation = Value; }
    TCommandType GetCommandType() const { return FCommandType; }
    void SetCommandType(TCommandType Value) { FCommandType = Value; }
    TComponent* GetConnection() const { return FConnection; }
    // Goes through the free-notification bookkeeping. Assigning FConnection directly would leave a
    // pointer that nobody clears when the component is destroyed.
    void SetConnection(TComponent* Value);
    const String& GetConnectionString() const { return FConnectionString; }
    void SetConnectionString(const String& Value) { FConnectionString = Value; }
    Integer GetMaxRecords() const { return FMaxRecords; }
    void SetMaxRecords(Integer Value) { FMaxRecords = Value; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The initial values here are repeated as Default in the published members of the descendants
    // and must stay equal to them.
    TCursorLocation FCursorLocation = clUseClient;
    TCommandType FCommandType = cmdText;
    // Not owned; null when no connection is set or after the connected component was removed.
    TComponent* FConnection = nullptr;
    String FConnectionString;
    Integer FMaxRecords = 0;
};

// Adds no state. It exists as a class of its own so that it has its own name and its own set of
// published properties.
class TADODataSet : public TCustomADODataSet {
    VELMORA_CLASS_PUBLISHED(TADODataSet, TCustomADODataSet)
public:
    explicit TADODataSet(TComponent* AOwner);
};

class TADOTable : public TCustomADODataSet {
    VELMORA_CLASS_PUBLISHED(TADOTable, TCustomADODataSet)
public:
    explicit TADOTable(TComponent* AOwner);
    const String& GetTableName() const { return FTableName; }
    void SetTableName(const String& Value) { FTableName = Value; }

private:
    // Kept as plain text: setting it does not check that such a table exists.
    String FTableName;
};

// Links to a Database where the other families have a connection, with the same rule that the
// linked component is not owned.
class TIBCustomDataSet : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TIBCustomDataSet, TCustomClientDataSet)
public:
    explicit TIBCustomDataSet(TComponent* AOwner);
    ~TIBCustomDataSet() override;
    TComponent* GetDatabase() const { return FDatabase; }
    void SetDatabase(TComponent* Value);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FDatabase = nullptr;
};

class TFDDataSet : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TFDDataSet, TCustomClientDataSet)
public:
    explicit TFDDataSet(TComponent* AOwner);
};

// The level at which this family gains a connection and a statement text; TFDDataSet above it has
// neither.
class TFDRdbmsDataSet : public TFDDataSet {
    VELMORA_CLASS_PUBLISHED(TFDRdbmsDataSet, TFDDataSet)
public:
    explicit TFDRdbmsDataSet(TComponent* AOwner);
    ~TFDRdbmsDataSet() override;
    TComponent* GetConnection() const { return FConnection; }
    void SetConnection(TComponent* Value);
    // The list remains the property of the dataset, so a caller may edit it but must not delete it
    // or keep it beyond the dataset's life.
    TStrings* GetSQL() const { return FSQL.get(); }
    // Copies the contents. The caller keeps its own list, and pointers obtained earlier from
    // GetSQL stay valid.
    void SetSQL(TStrings* Value) { FSQL->Assign(Value); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FConnection = nullptr;
    std::unique_ptr<TStringList> FSQL;
};

// CommandText and Params are not declared here, as the client dataset supplies them; only the
// command type and the link are new.
class TSQLDataSet : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TSQLDataSet, TCustomClientDataSet)
public:
    explicit TSQLDataSet(TComponent* AOwner);
    ~TSQLDataSet() override;
    TSQLCommandType GetCommandType() const { return FCommandType; }
    void SetCommandType(TSQLCommandType Value) { FCommandType = Value; }
    TComponent* GetSQLConnection() const { return FSQLConnection; }
    void SetSQLConnection(TComponent* Value);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSQLCommandType FCommandType = ctQuery;
    // Cleared by Notification when the component is removed, so it is either null or a live
    // component.
    TComponent* FSQLConnection = nullptr;
};

class TUniTable : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TUniTable, TCustomClientDataSet)
public:
    explicit TUniTable(TComponent* AOwner);
    ~TUniTable() override;
    const String& GetTableName() const { return FTableName; }
    void SetTableName(const String& Value) { FTableName = Value; }
    TComponent* GetConnection() const { return FConnection; }
    void SetConnection(TComponent* Value);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    String FTableName;
    // Not owned, and independent of FTableName: changing either one leaves the other as it was.
    TComponent* FConnection = nullptr;
};

} // namespace velmora
