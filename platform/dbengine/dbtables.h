// The engine datasets: sessions, databases, tables, queries and stored
// procedures over SQLite files, with the same record-buffer window and
// notifications as every dataset of the platform.
//
// A session keeps aliases (an alias names a SQLite file or a folder of them;
// stored in dbengine.ini in the user's configuration folder) and the
// databases it opened. A database is one SQLite connection, opened with a
// busy timeout, so a lock another connection holds is reported as an
// EDBEngineError after that time, never as a hang. Tables and queries are
// cursors: they hold the window's records, not the table.
//
// Every failed engine call raises EDBEngineError, whose error list carries
// the engine code, its category, SQLite's own result code and the message.
// Values are always bound as parameters and names quoted as identifiers; a
// failed post or delete leaves the file and the dataset as they were.
#pragma once

#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/classes/stringlist.h"

#include <functional>
#include <tuple>
#include <memory>
#include <vector>

namespace velmora {

class TDatabase;
class TSession;
class TDataSource;
class TMasterDataLink;

namespace dbi {
class TCursor;
class TTableCursor;
class TStmt;
struct TRecord;
struct TKey;
struct TOrderField;
} // namespace dbi

// ---- engine handles: opaque and typed
struct TDbiDatabase;
struct TDbiCursorObj;
using hDBIDb = TDbiDatabase*;
using hDBICur = TDbiCursorObj*;
using DBIResult = Word;
using TLocale = const String*;

// Engine result codes: category in the high byte, subcode in the low one.
inline constexpr Byte ERRCAT_NONE = 0x00;
inline constexpr Byte ERRCAT_NOTFOUND = 0x22;
inline constexpr Byte ERRCAT_IO = 0x24;
inline constexpr Byte ERRCAT_INTEGRITY = 0x26;
inline constexpr Byte ERRCAT_INVALIDREQ = 0x27;
inline constexpr Byte ERRCAT_LOCKCONFLICT = 0x28;
inline constexpr Byte ERRCAT_SECURITY = 0x29;
inline constexpr Byte ERRCAT_INVALIDCONTEXT = 0x2A;
inline constexpr Byte ERRCAT_QUERY = 0x2E;
inline constexpr Byte ERRCAT_CAPABILITY = 0x30;
inline constexpr Byte ERRCAT_CONFIG = 0x31;

inline constexpr DBIResult DBIERR_NONE = 0;
inline constexpr DBIResult DBIERR_BOF = 0x2201;
inline constexpr DBIResult DBIERR_EOF = 0x2202;
inline constexpr DBIResult DBIERR_RECDELETED = 0x2203;
inline constexpr DBIResult DBIERR_NOSUCHTABLE = 0x2204;
inline constexpr DBIResult DBIERR_RECNOTFOUND = 0x2205;
inline constexpr DBIResult DBIERR_ENDOFBLOB = 0x2207;
inline constexpr DBIResult DBIERR_NOSUCHFIELD = 0x2208;
inline constexpr DBIResult DBIERR_NOSUCHINDEX = 0x2209;
inline constexpr DBIResult DBIERR_NOSUCHPROC = 0x220A;
inline constexpr DBIResult DBIERR_CANTOPEN = 0x2401;
inline constexpr DBIResult DBIERR_READONLYDB = 0x2402;
inline constexpr DBIResult DBIERR_IOERROR = 0x2403;
inline constexpr DBIResult DBIERR_KEYVIOL = 0x2601;
inline constexpr DBIResult DBIERR_REQDERR = 0x2602;
inline constexpr DBIResult DBIERR_CONSTRAINT = 0x2603;
inline constexpr DBIResult DBIERR_FOREIGNKEY = 0x2604;
inline constexpr DBIResult DBIERR_TYPEMISMATCH = 0x2701;
inline constexpr DBIResult DBIERR_INVALIDPARAM = 0x2702;
inline constexpr DBIResult DBIERR_TABLEEXISTS = 0x2703;
inline constexpr DBIResult DBIERR_LOCKED = 0x2801;
inline constexpr DBIResult DBIERR_INVALIDPASSWORD = 0x2901;
inline constexpr DBIResult DBIERR_NOTSUFFTABLERIGHTS = 0x2902;
inline constexpr DBIResult DBIERR_NOTSUFFFIELDRIGHTS = 0x2903;
inline constexpr DBIResult DBIERR_NOTINTRANSACTION = 0x2A01;
inline constexpr DBIResult DBIERR_ACTIVETRAN = 0x2A02;
inline constexpr DBIResult DBIERR_NOTONRECORD = 0x2A03;
inline constexpr DBIResult DBIERR_TABLEREADONLY = 0x2A04;
inline constexpr DBIResult DBIERR_QRYSYNTAX = 0x2E01;
inline constexpr DBIResult DBIERR_QRYEMPTY = 0x2E02;
inline constexpr DBIResult DBIERR_NOTSUPPORTED = 0x3001;
inline constexpr DBIResult DBIERR_UNKNOWNDB = 0x3101;
inline constexpr DBIResult DBIERR_UNKNOWNALIAS = 0x3102;

// One entry of an engine error.
class TDBError {
public:
    TDBError(DBIResult ErrorCode, Integer NativeError, const String& Message)
        : FErrorCode(ErrorCode), FNativeError(NativeError), FMessage(Message) {}
    DBIResult GetErrorCode() const { return FErrorCode; }
    Byte GetCategory() const { return Byte(FErrorCode >> 8); }
    Byte GetSubCode() const { return Byte(FErrorCode & 0xFF); }
    // SQLite's extended result code, 0 when the error is the engine's own.
    Integer GetNativeError() const { return FNativeError; }
    const String& GetMessage() const { return FMessage; }

private:
    DBIResult FErrorCode;
    Integer FNativeError;
    String FMessage;
};

class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(DBIResult ErrorCode, const String& Message, Integer NativeError = 0);
    Integer GetErrorCount() const { return static_cast<Integer>(FErrors.size()); }
    const TDBError& GetErrors(Integer Index) const { return FErrors.at(static_cast<size_t>(Index)); }
    // The first entry's code.
    DBIResult GetErrorCode() const { return FErrors.empty() ? DBIERR_NONE : FErrors[0].GetErrorCode(); }
    void AddError(const TDBError& E);

private:
    std::vector<TDBError> FErrors;
};

// Raises EDBEngineError for a non-zero code, with the engine's text for it.
void Check(DBIResult Status);
// The engine's text for a code.
String DbiErrorText(DBIResult Code);

// ---- the password prompt
// Answers the password to use (true) or gives up (false). Tests install a
// scripted answer; without one, nothing is asked and the answer is false.
using TPasswordPrompt = std::function<Boolean(const String& Caption, String& Password)>;
void SetPasswordPrompt(TPasswordPrompt Prompt);
// The login prompt of a database: user name and password; false to cancel.
using TLoginPrompt = std::function<Boolean(const String& DatabaseName, String& UserName, String& Password)>;
void SetLoginPrompt(TLoginPrompt Prompt);

using TPasswordEvent = std::function<void(TObject* Sender, Boolean& Continue)>;
using TLoginEvent = std::function<void(TDatabase* Database, TStrings* LoginParams)>;

VELMORA_ENUM(TTransIsolation, tiDirtyRead, tiReadCommitted, tiRepeatableRead);
VELMORA_ENUM(TTableType, ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII);
VELMORA_ENUM(TUpdateMode, upWhereAll, upWhereChanged, upWhereKeyOnly);

// ---------------------------------------------------------------- sessions

class TSession : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSession, TComponent)
public:
    explicit TSession(TComponent* AOwner);
    ~TSession() override;

    const String& GetSessionName() const { return FSessionName; }
    void SetSessionName(const String& Value);
    Boolean GetActive() const { return FActive; }
    void SetActive(Boolean Value);
    void Open() { SetActive(true); }
    void Close();
    // Where temporary tables go (the system's temporary folder by default).
    String GetPrivateDir() const;
    void SetPrivateDir(const String& Value);
    // Whether databases opened on demand stay connected when their last
    // dataset closes.
    Boolean GetKeepConnections() const { return FKeepConnections; }
    void SetKeepConnections(Boolean Value) { FKeepConnections = Value; }
    // The alias file (dbengine.ini in the user's configuration folder).
    String GetConfigFile() const;

    // ---- aliases: NAME=path, plus any parameters (SQLBASED, READONLY ...)
    void AddStandardAlias(const String& Name, const String& Path, const String& DefaultDriver);
    void AddAlias(const String& Name, const String& Driver, TStrings* List);
    void ModifyAlias(const String& Name, TStrings* List);
    void DeleteAlias(const String& Name);
    Boolean IsAlias(const String& Name) const;
    void GetAliasNames(TStrings* List) const;
    void GetAliasParams(const String& AliasName, TStrings* List) const;
    String GetAliasDriverName(const String& AliasName) const;
    void GetDriverNames(TStrings* List) const;
    // Aliases and the names of the databases of this session.
    void GetDatabaseNames(TStrings* List) const;
    // Tables of a database (by alias, database name or path); Pattern is a
    // file mask ("*" and "?"); Extensions adds ".db" to table files of a
    // folder.
    void GetTableNames(const String& DatabaseName, const String& Pattern, Boolean Extensions,
                       Boolean SystemTables, TStrings* List);
    // Aliases are written at once; kept for the platform's call.
    void SaveConfigFile() {}

    // ---- databases
    Integer GetDatabaseCount() const { return static_cast<Integer>(FDatabases.size()); }
    TDatabase* GetDatabases(Integer Index) const { return FDatabases.at(static_cast<size_t>(Index)); }
    TDatabase* FindDatabase(const String& DatabaseName) const;
    // The database of that name, made (temporary) when none exists, and
    // connected.
    TDatabase* OpenDatabase(const String& DatabaseName);
    void CloseDatabase(TDatabase* Database);
    // Closes temporary databases that have no open datasets.
    void DropConnections();

    // ---- passwords
    void AddPassword(const String& Password);
    void RemovePassword(const String& Password);
    void RemoveAllPasswords();
    const std::vector<String>& GetPasswords() const { return FPasswords; }
    // Asks OnPassword, else the password prompt; true when one was given.
    Boolean GetPassword();
    TPasswordEvent OnPassword;

    // The alias's parameters as NAME=VALUE lines; false when no such alias.
    Boolean ReadAlias(const String& Name, TStrings* List) const;

private:
    friend class TDatabase;
    void AddDatabase(TDatabase* Database);
    void RemoveDatabase(TDatabase* Database);

    String FSessionName;
    String FPrivateDir;
    Boolean FActive = false;
    Boolean FKeepConnections = true;
    std::vector<TDatabase*> FDatabases;
    std::vector<String> FPasswords;
};

// The sessions of the program; the first is the default session.
class TSessionList : public TObject {
    VELMORA_CLASS(TSessionList, TObject)
public:
    TSessionList();
    ~TSessionList() override;
    Integer GetCount() const { return static_cast<Integer>(FSessions.size()); }
    TSession* GetSessions(Integer Index) const { return FSessions.at(static_cast<size_t>(Index)); }
    TSession* FindSession(const String& SessionName) const;
    // The named session, made when missing; "" and "Default" give the
    // default one.
    TSession* OpenSession(const String& SessionName);
    TSession* GetCurrentSession() const;
    void SetCurrentSession(TSession* Value) { FCurrent = Value; }
    void GetSessionNames(TStrings* List) const;

private:
    friend class TSession;
    friend class TDatabase;
    std::vector<TSession*> FSessions;
    TSession* FCurrent = nullptr;
};

TSessionList* Sessions();
// The default session.
TSession* Session();
// Frees every session but the default and empties the default (tests).
void ResetSessions();

// ---------------------------------------------------------------- databases

class TDBDataSet;

class TDatabase : public TComponent {
    VELMORA_CLASS_PUBLISHED(TDatabase, TComponent)
public:
    explicit TDatabase(TComponent* AOwner);
    ~TDatabase() override;

    const String& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& Value);
    const String& GetAliasName() const { return FAliasName; }
    void SetAliasName(const String& Value);
    const String& GetDriverName() const { return FDriverName; }
    void SetDriverName(const String& Value);
    TStrings* GetParams() const { return FParams.get(); }
    void SetParams(TStrings* Value) { FParams->Assign(Value); }
    const String& GetSessionName() const { return FSessionName; }
    void SetSessionName(const String& Value);
    TSession* GetSession() const;

    Boolean GetConnected() const { return FHandle != nullptr; }
    void SetConnected(Boolean Value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    Boolean GetKeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(Boolean Value) { FKeepConnection = Value; }
    Boolean GetLoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(Boolean Value) { FLoginPrompt = Value; }
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value);
    Boolean GetExclusive() const { return FExclusive; }
    void SetExclusive(Boolean Value);
    // Made by a dataset naming an alias or a path; freed when unused.
    Boolean GetTemporary() const { return FTemporary; }
    void SetTemporary(Boolean Value) { FTemporary = Value; }
    // Whether the database is a server database ("SQLBASED=TRUE" in its
    // alias or parameters); SQLite files are local otherwise.
    Boolean GetIsSQLBased() const;
    // The file or folder the database opens.
    String GetDirectory() const;

    hDBIDb GetHandle() const { return FHandle; }
    TLocale GetLocale() const;
    // Milliseconds a statement waits for another connection's lock.
    Integer GetBusyTimeout() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    Boolean GetInTransaction() const;
    TTransIsolation GetTransIsolation() const { return FTransIsolation; }
    void SetTransIsolation(TTransIsolation Value) { FTransIsolation = Value; }
    // Runs SQL with parameters; answers the rows changed.
    Integer Execute(const String& SQL, TParams* Params = nullptr);

    Integer GetDataSetCount() const { return static_cast<Integer>(FDataSets.size()); }
    TDBDataSet* GetDataSets(Integer Index) const { return FDataSets.at(static_cast<size_t>(Index)); }
    void CloseDataSets();
    void ValidateName(const String& Name);

    TLoginEvent OnLogin;
    TNotifyEvent AfterConnect, BeforeConnect, AfterDisconnect, BeforeDisconnect;

private:
    friend class TDBDataSet;
    friend class TSession;
    // The alias's and the database's own parameters, the latter winning.
    void EffectiveParams(TStringList& List) const;
    void DoConnect();
    void DoDisconnect();
    void DataSetOpened(TDBDataSet* DataSet);
    void DataSetClosed(TDBDataSet* DataSet);

    String FDatabaseName;
    String FAliasName;
    String FDriverName;
    String FSessionName;
    std::unique_ptr<TStringList> FParams;
    hDBIDb FHandle = nullptr;
    Boolean FKeepConnection = true;
    Boolean FLoginPrompt = true;
    Boolean FReadOnly = false;
    Boolean FExclusive = false;
    Boolean FTemporary = false;
    Boolean FSessionRegistered = false;
    TTransIsolation FTransIsolation = tiReadCommitted;
    std::vector<TDBDataSet*> FDataSets;
    Integer FRefCount = 0;
};

// ---------------------------------------------------------------- datasets

// A dataset over an engine cursor: the engine lays out the record buffers,
// moves the cursor and writes records.
class TBDEDataSet : public TDataSet {
    VELMORA_CLASS_PUBLISHED(TBDEDataSet, TDataSet)
public:
    explicit TBDEDataSet(TComponent* AOwner);
    ~TBDEDataSet() override;

    hDBICur GetHandle() const { return FHandle; }
    TLocale GetLocale() const;
    // Whether the cursor's records come in a known order with numbers.
    Boolean IsSequenced() const override;
    Integer GetRecordCount() const override;
    Integer GetRecNo() const override;
    void SetRecNo(Integer Value) override;
    Boolean BookmarkValid(const TBookmark& Bookmark) const override;
    Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;
    Boolean GetCanModify() const override;
    TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
    // Re-reads the definitions from the engine (opening for information
    // when closed).
    void UpdateFieldDefs();

protected:
    // ---- the engine steps, in the order opening takes them:
    // OpenCursor -> CreateHandle -> InternalOpen -> InitFieldDefs ->
    // PrepareCursor -> first records (GetNextRecords)
    virtual hDBICur CreateHandle() { return nullptr; }
    virtual void DestroyHandle();
    void OpenCursor(Boolean InfoQuery) override;
    void CloseCursor() override;
    virtual void PrepareCursor() {}
    virtual void InitFieldDefs();
    // Sets the open cursor's order and conditions (before PrepareCursor).
    virtual void ConfigureCursor() {}
    void SetHandle(hDBICur Value);
    // The engine cursor behind the handle.
    dbi::TCursor* Cursor() const;

    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, Boolean DoCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    Boolean IsCursorOpen() const override { return FHandle != nullptr; }
    void InternalInitFieldDefs() override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalGotoBookmark(const TBookmark& Bookmark) override;
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const override;
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
    Boolean GetFieldData(const TField* Field, void* Buffer) const override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    // Final: SetFieldData takes the active buffer itself while editing.
    TRecordBuffer GetActiveRecBuf() const final;
    void InternalHandleException() override {}

    // The record buffer the key and range editing of tables writes to
    // (null when not editing a key).
    virtual dbi::TRecord* KeyRecord() const { return nullptr; }
    // Whether the dataset's own settings forbid writing.
    virtual Boolean ReadOnlyByDesign() const { return false; }
    dbi::TRecord* Rec(TRecordBuffer B) const { return reinterpret_cast<dbi::TRecord*>(B); }
    // The values of the record being edited, before the edit.
    std::unique_ptr<dbi::TRecord> FOldValues;
    Integer ColumnOf(const TField* Field) const;
    // Whether the record in Buffer passes the engine filters of the cursor
    // and then the dataset's own filter.
    Boolean RecordAccepts(TRecordBuffer Buffer);
    Boolean ActiveRecordIsCurrent() override;

private:
    // The buffer of the record just posted, while nothing was written since
    // and the cursor stands on that record; answered once (null when it no
    // longer holds).
    TRecordBuffer TakePosted();
    hDBICur FHandle = nullptr;
    TRecordBuffer FPosted = nullptr;
    Int64 FPostedGeneration = 0;
    // Record buffers freed at close, kept for the next open: opening the
    // same dataset again (a query per key) allocates no buffer.
    std::vector<std::unique_ptr<dbi::TRecord>> FSpareRecords;
    Boolean FInfoQuery = false;
};

class TDBDataSet : public TBDEDataSet {
    VELMORA_CLASS_PUBLISHED(TDBDataSet, TBDEDataSet)
public:
    explicit TDBDataSet(TComponent* AOwner);
    ~TDBDataSet() override;

    const String& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& Value);
    const String& GetSessionName() const { return FSessionName; }
    void SetSessionName(const String& Value);
    // The connected database while open; null when closed.
    TDatabase* GetDatabase() const { return FDatabase; }
    TSession* GetDBSession() const;
    hDBIDb GetDBHandle() const;
    TLocale GetDBLocale() const;

protected:
    void OpenCursor(Boolean InfoQuery) override;
    void CloseCursor() override;
    // Opens (connecting) the database the dataset names.
    TDatabase* OpenDatabase();
    void CloseDatabase();

private:
    String FDatabaseName;
    String FSessionName;
    TDatabase* FDatabase = nullptr;
};

// ---------------------------------------------------------------- tables

class TTable : public TDBDataSet {
    VELMORA_CLASS_PUBLISHED(TTable, TDBDataSet)
public:
    explicit TTable(TComponent* AOwner);
    ~TTable() override;

    const String& GetTableName() const { return FTableName; }
    virtual void SetTableName(const String& Value);
    TTableType GetTableType() const { return FTableType; }
    void SetTableType(TTableType Value);
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value);
    Boolean GetExclusive() const { return FExclusive; }
    void SetExclusive(Boolean Value);
    Boolean GetExists();

    // ---- indexes
    TIndexDefs* GetIndexDefs() const { return FIndexDefs.get(); }
    void SetIndexDefs(TIndexDefs* Value);
    const String& GetIndexName() const { return FIndexName; }
    void SetIndexName(const String& Value);
    const String& GetIndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const String& Value);
    Integer GetIndexFieldCount() const;
    TField* GetIndexFields(Integer Index) const;
    Boolean IsIndexField(const TField* Field) const override;
    // Reads the index definitions from the file.
    void UpdateIndexDefs();
    void GetIndexNames(TStrings* List);
    void AddIndex(const String& Name, const String& Fields, TIndexOptions Options,
                  const String& DescFields = String());
    void DeleteIndex(const String& Name);

    // ---- keys and ranges
    void SetKey();
    void EditKey();
    Boolean GotoKey();
    void GotoNearest();
    Boolean FindKey(std::initializer_list<Variant> KeyValues);
    Boolean FindKey(const std::vector<Variant>& KeyValues);
    void FindNearest(std::initializer_list<Variant> KeyValues);
    void FindNearest(const std::vector<Variant>& KeyValues);
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(std::initializer_list<Variant> StartValues, std::initializer_list<Variant> EndValues);
    void SetRange(const std::vector<Variant>& StartValues, const std::vector<Variant>& EndValues);
    Boolean GetKeyExclusive() const;
    void SetKeyExclusive(Boolean Value);
    Integer GetKeyFieldCount() const;
    void SetKeyFieldCount(Integer Value);
    Boolean GetRanged() const { return FRangeApplied; }
    // Moves to the record that Table stands on (same file, same rowid).
    void GotoCurrent(TTable* Table);

    // ---- masters
    TDataSource* GetMasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const String& GetMasterFields() const { return FMasterFields; }
    void SetMasterFields(const String& Value);
    TDataSource* GetDataSource() const override { return GetMasterSource(); }

    // ---- the file
    // Makes the table from FieldDefs and IndexDefs (replacing one of that
    // name).
    void CreateTable();
    void DeleteTable();
    void EmptyTable();
    void RenameTable(const String& NewTableName);

    Boolean GetCanModify() const override;
    Boolean IsSequenced() const override;
    // Leaving the key state keeps (Post) or drops (Cancel) the key.
    void Post() override;
    void Cancel() override;

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    hDBICur CreateHandle() override;
    void ConfigureCursor() override;
    void InternalInitFieldDefs() override;
    Boolean LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                         Boolean SyncCursor) override;
    dbi::TRecord* KeyRecord() const override;
    Boolean ReadOnlyByDesign() const override { return FReadOnly; }
    void DoOnNewRecord() override;

private:
    enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCount };
    dbi::TTableCursor* TableCursor() const;
    // Picks the order from IndexName/IndexFieldNames; empty for rowid order.
    void ResolveOrder(std::vector<dbi::TOrderField>& Order, String& Fields) const;
    void AddExpressionIndex(dbi::TTableCursor* C, const String& Name, Boolean Unique);
    void ApplyOrder();
    void PrepareKey(TKeyIndex Which, Boolean Clear);
    void SetKeyValues(TKeyIndex Which, const std::vector<Variant>& Values);
    void ToKey(TKeyIndex Which, dbi::TKey& Key) const;
    void MasterChanged(TObject* Sender);
    void MasterDisabled(TObject* Sender);
    void ApplyMaster(dbi::TTableCursor* Cur);

    String FTableName;
    TTableType FTableType = ttDefault;
    Boolean FReadOnly = false;
    Boolean FExclusive = false;
    std::unique_ptr<TIndexDefs> FIndexDefs;
    String FIndexName;
    String FIndexFieldNames;
    std::vector<dbi::TOrderField> FOrder;   // of the open cursor
    std::vector<TField*> FIndexFieldList;

    std::unique_ptr<dbi::TRecord> FKeyBuffers[kiCount];
    Boolean FKeyExclusive[kiCount] = {false, false, false};
    Integer FKeyFieldCount[kiCount] = {0, 0, 0};
    TKeyIndex FKeyIndex = kiLookup;
    TDataSetState FKeySavedState = dsBrowse;
    Boolean FRangeApplied = false;

    std::unique_ptr<TMasterDataLink> FMasterLink;
    String FMasterFields;
};

// ---------------------------------------------------------------- queries

class TQuery : public TDBDataSet {
    VELMORA_CLASS_PUBLISHED(TQuery, TDBDataSet)
public:
    explicit TQuery(TComponent* AOwner);
    ~TQuery() override;

    TStrings* GetSQL() const { return FSQL.get(); }
    void SetSQL(TStrings* Value);
    TParams* GetParams() const { return FParams.get(); }
    void SetParams(TParams* Value);
    TParam* ParamByName(const String& Value) const { return FParams->ParamByName(Value); }
    Integer GetParamCount() const { return FParams->GetCount(); }
    // The master whose fields give values to parameters of the same name.
    TDataSource* GetDataSource() const override;
    void SetDataSource(TDataSource* Value);

    void Prepare();
    void UnPrepare();
    void Unprepare() { UnPrepare(); }
    Boolean GetPrepared() const { return FPrepared; }
    void SetPrepared(Boolean Value);
    // Runs a statement that answers no records.
    void ExecSQL();
    Integer GetRowsAffected() const { return FRowsAffected; }
    // Asks for an answer that can be edited (a single-table select);
    // CanModify tells whether the engine gave one.
    Boolean GetRequestLive() const { return FRequestLive; }
    void SetRequestLive(Boolean Value);
    Boolean GetUniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(Boolean Value);
    Boolean GetCanModify() const override;
    Boolean IsSequenced() const override { return false; }
    // The statement's text with placeholders as the engine runs it.
    const String& GetText() const { return FText; }
    // The table a live answer edits; empty while closed or not live.
    const String& GetLiveTableName() const { return FLiveTable; }
    TUpdateMode GetUpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    hDBICur CreateHandle() override;
    Boolean ReadOnlyByDesign() const override { return !FLive; }

private:
    void QueryChanged(TObject* Sender);
    void SetParamsFromMaster();
    void MasterChanged(TObject* Sender);
    void MasterDisabled(TObject* Sender);
    // Prepares FText with the parameters bound; RowIdCol tells the live
    // answer's rowid column.
    std::unique_ptr<dbi::TStmt> PrepareStatement(Integer& RowIdCol, std::string& BaseTable);

    std::unique_ptr<TStringList> FSQL;
    std::unique_ptr<TParams> FParams;
    std::unique_ptr<TMasterDataLink> FDataLink;
    std::vector<String> FMasterParams; // parameters the master fills
    String FText;
    // FText as the library takes it, and whether the SQL is blank: worked
    // out when the text changes, not at every open.
    std::string FTextUtf8;
    Boolean FTextBlank = true;
    std::vector<String> FParamNames; // the ":name"s of the SQL text, in the order FText's "?"s take them
    Boolean FPrepared = false;
    Boolean FRequestLive = false;
    Boolean FUniDirectional = false;
    Boolean FLive = false;
    String FLiveTable;
    Integer FRowsAffected = -1;
    TUpdateMode FUpdateMode = upWhereAll;
};

// ---------------------------------------------------------------- stored procedures
//
// SQLite has no stored procedures. A procedure is a C++ callable registered
// by name for a database file (or for every database): it gets the
// connection, runs what it needs through the database and answers the rows
// its result has as a SELECT over its parameters. TStoredProc calls it with
// its Params, fills the output parameters, and opens the answer when there
// is one.

class TStoredProc;
// A procedure's work: reads input parameters, writes output ones; answers
// the SELECT text of its result set (placeholders are bound from the
// parameters by name) or empty for none.
using TStoredProcBody = std::function<String(TDatabase* Database, TParams* Params)>;

// Registers Body as procedure Name; a procedure's parameters are described
// by ParamDefs (name and type; ptInput, ptOutput, ptInputOutput, ptResult).
void RegisterStoredProc(const String& Name, TStoredProcBody Body,
                        const std::vector<std::tuple<String, TFieldType, TParamType>>& ParamDefs);
void UnregisterStoredProc(const String& Name);
void UnregisterAllStoredProcs();
// Names of the registered procedures.
void GetStoredProcNames(TStrings* List);

class TStoredProc : public TDBDataSet {
    VELMORA_CLASS_PUBLISHED(TStoredProc, TDBDataSet)
public:
    explicit TStoredProc(TComponent* AOwner);
    ~TStoredProc() override;

    const String& GetStoredProcName() const { return FProcName; }
    void SetStoredProcName(const String& Value);
    TParams* GetParams() const { return FParams.get(); }
    void SetParams(TParams* Value);
    TParam* ParamByName(const String& Value) const { return FParams->ParamByName(Value); }
    Integer GetParamCount() const { return FParams->GetCount(); }
    Word GetOverload() const { return FOverload; }
    void SetOverload(Word Value) { FOverload = Value; }
    void Prepare();
    void UnPrepare() { FPrepared = false; }
    Boolean GetPrepared() const { return FPrepared; }
    void SetPrepared(Boolean Value);
    // Runs the procedure without opening its answer.
    void ExecProc();
    // Copies the output parameters (done by ExecProc and Open).
    void GetResults() {}
    Boolean IsSequenced() const override { return false; }

protected:
    hDBICur CreateHandle() override;

private:
    String Run();

    String FProcName;
    std::unique_ptr<TParams> FParams;
    Boolean FPrepared = false;
    Word FOverload = 0;
};

} // namespace velmora
