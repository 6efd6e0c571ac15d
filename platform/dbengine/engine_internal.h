// The engine layer under the engine datasets, private to this folder: one
// SQLite connection per database, prepared statements, the record layout the
// engine keeps for each buffer, and the cursors that datasets move. No SQLite
// type crosses this header: connections and statements are opaque typed
// handles that only engine.cpp turns back into the library's objects.
//
// Every value reaches SQL as a bound parameter; names are quoted with
// QuoteIdent. A write runs inside a savepoint, so a failed statement leaves
// the file as it was.
#pragma once

#include "platform/data/dbcommon.h"
#include "platform/data/field.h"
#include "platform/dbengine/dbiapi.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/variant.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::dbi {

struct TSqlConn;   // sqlite3, seen only by engine.cpp
struct TSqlStmt;   // sqlite3_stmt, seen only by engine.cpp
class TStmt;

// "name" with inner quotes doubled; a schema-qualified name is given as two.
std::string QuoteIdent(const String& Name);
std::string QuoteIdent(const std::string& Utf8Name);

} // namespace velmora::dbi

namespace velmora {

// One open database file (with the files of a folder attached to it).
struct TDbiDatabase {
    dbi::TSqlConn* Conn = nullptr;
    String FileName;        // the main file, or the folder
    Boolean Folder = false; // tables are files in FileName
    Boolean ReadOnly = false;
    Integer BusyTimeout = 0;
    // Bumped by every write through this connection: stepping statements
    // opened before it are not trusted to continue.
    Int64 Generation = 0;
    std::vector<String> Attached; // schema names of attached table files
    // Prepared statements given back by closed query answers, kept for the
    // next open of the same SQL (most recently returned last); finalised
    // before the connection closes.
    std::vector<std::unique_ptr<dbi::TStmt>> Idle;
};

} // namespace velmora

namespace velmora::dbi {

// A prepared statement. Failures raise EDBEngineError with SQLite's own code
// and message in the error list.
class TStmt {
public:
    TStmt(hDBIDb Db, const std::string& Sql);
    ~TStmt();
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;

    void Reset();
    // Back to the start, keeping the values bound.
    void Rewind();
    void BindNull(int Index);
    void BindInt(int Index, Int64 Value);
    void BindDouble(int Index, Double Value);
    void BindText(int Index, const String& Value);
    void BindUtf8(int Index, const std::string& Value);
    void BindBlob(int Index, const TBytes& Value);
    // A variant as the storage kind its type suggests.
    void BindVariant(int Index, const Variant& Value);
    int ParamCount() const;
    // One step: true with a row, false when done.
    Boolean Step();
    // Steps a statement that answers no rows (answers the rows changed).
    Integer Exec();

    int ColumnCount() const;
    // SQLITE_INTEGER.. SQLITE_NULL as 1..5.
    int ColumnType(int Col) const;
    Int64 ColumnInt(int Col) const;
    Double ColumnDouble(int Col) const;
    String ColumnText(int Col) const;
    std::string ColumnUtf8(int Col) const;
    TBytes ColumnBlob(int Col) const;
    String ColumnName(int Col) const;
    String ColumnDeclType(int Col) const;
    // The table and column a result column reads, empty for an expression.
    String ColumnTable(int Col) const;
    String ColumnOrigin(int Col) const;
    Boolean IsReadOnly() const;
    // Times the library prepared the statement again (after a schema change).
    int Reprepares() const;
    const std::string& Sql() const { return FSql; }
    hDBIDb Db() const { return FDb; }
    TSqlStmt* Handle() const { return FStmt; }

private:
    hDBIDb FDb;
    TSqlStmt* FStmt = nullptr;
    std::string FSql;
    // Plain texts bound in place, one per parameter (from 1).
    std::vector<std::string> FScratch;
    Boolean FRunning = false;
    // CREATE, DROP or ALTER: stepping it makes the idle statements stale.
    // Worked out once, not at every step of an insert run.
    Boolean FChangesSchema = false;

public:
    // The answer's columns as last described (see DescribeAnswer), kept with
    // the statement while it waits in the connection's pool.
    struct TDescription;
    std::unique_ptr<const TDescription> Described;
};

enum { colInteger = 1, colFloat = 2, colText = 3, colBlob = 4, colNull = 5 };

// A statement of this SQL: one the connection kept idle (reset, its values
// cleared), else newly prepared. Preparing is most of the cost of opening a
// small query again.
std::unique_ptr<TStmt> TakeStatement(hDBIDb Db, const std::string& Sql);
// Keeps a statement no longer used for a later TakeStatement of its SQL; the
// connection holds a few, dropping the oldest.
void ReturnStatement(std::unique_ptr<TStmt> Stmt);

// The session of that name when the session list exists (never makes one:
// safe while the list is being torn down).
TSession* FindExistingSession(const String& SessionName);

hDBIDb OpenDatabase(const String& FileName, Boolean Folder, Boolean ReadOnly, Integer BusyTimeoutMs);
void CloseDatabase(hDBIDb Db);
void Exec(hDBIDb Db, const std::string& Sql);
Int64 LastInsertRowId(hDBIDb Db);
Boolean InTransaction(hDBIDb Db);
// Makes sure the table file of a folder database is attached; answers the
// schema-qualified, quoted name of the table ("schema"."table").
std::string TableRef(hDBIDb Db, const String& TableName, Boolean MustExist);
// The plain (unquoted) table and schema a TableName stands for.
void SplitTableName(hDBIDb Db, const String& TableName, String& Schema, String& Table);
Boolean TableExists(hDBIDb Db, const String& TableName);

// Raises the engine error for an SQLite result code on this connection.
[[noreturn]] void Raise(hDBIDb Db, int Rc, const String& Context = String());
[[noreturn]] void RaiseEngine(DBIResult Code, const String& Message, Integer Native = 0);

// Resets every statement of the connection that stands on a row, so that
// a write (or a transaction) starts from the file's latest state.
void ReleaseReads(hDBIDb Db);
// Runs a statement that changes the schema or many rows at once: reads are
// released first (outside a transaction) and cursors see the change.
void ExecChange(hDBIDb Db, const std::string& Sql);

// Runs Body inside a savepoint: released on success, rolled back on error
// (the error goes on).
template <class TBody> void InSavepoint(hDBIDb Db, TBody&& Body) {
    if (!InTransaction(Db)) ReleaseReads(Db);
    Exec(Db, "SAVEPOINT velmora_change");
    try {
        Body();
    } catch (...) {
        try {
            Exec(Db, "ROLLBACK TO velmora_change");
            Exec(Db, "RELEASE velmora_change");
        } catch (...) {
        }
        throw;
    }
    Exec(Db, "RELEASE velmora_change");
    ++Db->Generation;
}

// How a column is stored in SQLite.
enum class TStore { Int, Float, Bool, Date, Time, DateTime, Text, Memo, Blob };

struct TColumn {
    String Name;            // field name
    std::string Ident;      // quoted column name in the base table ("" for an expression)
    String Origin;          // its plain name there
    TFieldType Type = ftUnknown;
    Integer Size = 0;
    Boolean Required = false;
    Boolean ReadOnly = false;
    Boolean RowIdAlias = false; // an INTEGER PRIMARY KEY: the rowid itself
    TStore Store = TStore::Text;
    Boolean IsBlob() const { return Store == TStore::Memo || Store == TStore::Blob; }
    // The native kind of the field type, worked out once.
    TNativeKind Kind() const {
        if (FKindType != Type) {
            FKind = NativeKindOf(Type);
            FKindType = Type;
        }
        return FKind;
    }

private:
    mutable TNativeKind FKind = TNativeKind::None;
    mutable TFieldType FKindType = ftUnknown;
};

// Field type, size and storage from a declared column type ("VARCHAR(30)").
void TypeFromDecl(const String& Decl, TFieldType& Type, Integer& Size, TStore& Store);
TStore StoreOf(TFieldType Type);
// The declared type CreateTable writes for a field type.
std::string DeclOf(TFieldType Type, Integer Size);

// The engine's record buffer: a row's values in native form. A plain ASCII
// text stays as the file gave it until something reads it as a string, so
// the rows a scan moves over convert only the texts their fields ask for;
// the bytes live in the buffer, so reading a cell later needs no seek.
struct TValue {
    Boolean Null = true;
    Boolean Loaded = true;   // a blob not read yet is Null=false, Loaded=false
    Boolean Changed = false; // set by the dataset since the record was read
    Int64 I = 0;
    Double D = 0;
    TBytes Y;

    // The text, converted on first read.
    const String& Str() const {
        if (FNarrow) Widen();
        return FS;
    }
    // The text's room to write into.
    String& SetStr() {
        FNarrow = false;
        return FS;
    }
    // An ASCII text, kept as bytes until read.
    void SetAscii(const char* P, size_t N) {
        FA.assign(P, N);
        FNarrow = true;
    }
    void ClearStr() {
        FS.clear();
        FA.clear();
        FNarrow = false;
    }
    // Takes From's text, reusing this value's room.
    void CopyStr(const TValue& From) {
        FNarrow = From.FNarrow;
        if (FNarrow)
            FA = From.FA;
        else if (!From.FS.empty() || !FS.empty())
            FS = From.FS;
    }
    // A copy of From in this value's own room: strings and bytes are
    // assigned only where either side holds some, so copying a number over
    // a number touches no string.
    void CopyFrom(const TValue& From) {
        Null = From.Null;
        Loaded = From.Loaded;
        Changed = From.Changed;
        I = From.I;
        D = From.D;
        CopyStr(From);
        if (!From.Y.empty() || !Y.empty()) Y = From.Y;
    }

private:
    void Widen() const {
        FS.resize(FA.size());
        for (size_t i = 0; i < FA.size(); ++i) FS[i] = static_cast<Char>(static_cast<unsigned char>(FA[i]));
        FNarrow = false;
    }
    mutable String FS;
    std::string FA;
    mutable Boolean FNarrow = false;
};

struct TRecord {
    Int64 RowId = 0;
    Int64 Pos = -1;          // a query cursor's row number from 0
    TBookmarkFlag Flag = bfCurrent;
    std::vector<TValue> V;
    // A copy of From in this record's own room: strings and bytes are
    // assigned where they hold something, so copying a record over the one
    // before it allocates nothing.
    void CopyFrom(const TRecord& From) {
        RowId = From.RowId;
        Pos = From.Pos;
        Flag = From.Flag;
        V.resize(From.V.size());
        for (size_t i = 0; i < V.size(); ++i) V[i].CopyFrom(From.V[i]);
    }
    // Every value empty; strings and bytes keep their room for the next
    // record.
    void Clear(size_t Columns) {
        RowId = 0;
        Pos = -1;
        Flag = bfCurrent;
        V.resize(Columns);
        for (TValue& v : V) {
            v.Null = true;
            v.Loaded = true;
            v.Changed = false;
            v.I = 0;
            v.D = 0;
            v.ClearStr();
            v.Y.clear();
        }
    }
};

// Reads result column Col of Stmt into Value as Column stores it.
void ReadValue(const TStmt& Stmt, int Col, const TColumn& Column, TValue& Value);
void BindValue(TStmt& Stmt, int Index, const TColumn& Column, const TValue& Value);
// Native values of field.h, to and from a record value.
Boolean GetNative(const TColumn& Column, const TValue& Value, void* Native);
void SetNative(const TColumn& Column, TValue& Value, const void* Native);
// A key value (Variant) in the column's stored form, for binding.
void VariantToValue(const TColumn& Column, const Variant& V, TValue& Value);
Variant ValueToVariant(const TColumn& Column, const TValue& Value);

// One node of an installed filter expression, decoded once when the filter
// is added: constants in the form they are compared in.
struct TFilterNode {
    Integer Class = 0;       // nodeBINARY, nodeFIELD, nodeCONST
    Integer Op = 0;          // canEQ ... for binary nodes
    Integer Left = -1;       // node indexes of the operands
    Integer Right = -1;
    Integer Col = -1;        // field nodes: the cursor's column
    Boolean Text = false;    // constants: a text (else a number)
    Boolean Temporal = false; // a date, time or date-time constant
    Double Num = 0;
    String Str;
};

} // namespace velmora::dbi

namespace velmora {

// A filter installed on a cursor.
struct TDbiFilterObj {
    NativeInt ClientData = 0;
    Word Priority = 0;
    pfGENFilter Callback = nullptr;
    Boolean Active = false;
    std::vector<dbi::TFilterNode> Nodes; // the root first; empty without an expression
};

} // namespace velmora

namespace velmora::dbi {

// The cursor a dataset moves. Records carry their rowid; writes go to the
// base table by rowid.
class TCursor {
public:
    explicit TCursor(hDBIDb ADb) : Db(ADb) {}
    virtual ~TCursor() = default;

    hDBIDb Db;
    std::vector<TColumn> Columns;
    // Filters added to the cursor, in the order they run (priority, then
    // the order of adding); ActiveFilters counts those switched on.
    std::vector<std::unique_ptr<TDbiFilterObj>> Filters;
    Integer ActiveFilters = 0;
    // Whether the active filters keep R (a fetched record of this cursor).
    Boolean Accepts(TRecord& R);
    // Blobs opened through the engine's blob calls, by column.
    std::vector<char> OpenBlobs;
    std::string Base;          // quoted base table, empty when not updatable
    String Schema, Table;      // its plain names
    Boolean Live = false;      // writes are allowed

    virtual void SetToBegin() = 0;
    virtual void SetToEnd() = 0;
    virtual TGetResult GetNext(TRecord& R) = 0;
    virtual TGetResult GetPrior(TRecord& R) = 0;
    // Reads the record the cursor stands on again.
    virtual TGetResult GetCurrent(TRecord& R) = 0;
    virtual void SetToRecord(const TRecord& R) = 0;
    virtual Integer RecordCount() = 0;
    // Position from 1, -1 when not on a record.
    virtual Integer SeqNo() = 0;
    virtual Boolean SetToSeqNo(Integer Value) = 0;
    // The base table changed through this connection.
    virtual void Changed() {}
    // R is the record the cursor stands on, as just written.
    virtual void Remember(const TRecord& /*R*/) {}
    // Whether the cursor stands on R's record (false when it cannot tell).
    virtual Boolean StandsOn(const TRecord& /*R*/) const { return false; }
    // Bookmarks: rowid for tables, position for queries.
    virtual TBookmark Bookmark(const TRecord& R) const;
    virtual Boolean SetToBookmark(const TBookmark& B) = 0;
    virtual Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const;

    // Writes; R's Changed values are written. Insert sets R.RowId and reads
    // the stored row back (defaults, autoincrement).
    virtual void Insert(TRecord& R);
    virtual void Modify(TRecord& R);
    virtual void Delete(const TRecord& R);
    void LoadBlob(TRecord& R, Integer Col);
    // Reads the row of R.RowId from the base table into R; false when gone.
    Boolean ReadRow(TRecord& R);

protected:
    std::string SelectList() const;  // rowid and the non-blob columns
    void ReadSelected(const TStmt& S, TRecord& R) const;
    std::map<std::string, std::unique_ptr<TStmt>> FCache;
    TStmt& Cached(const std::string& Sql);
    TStmt* FInsert = nullptr;          // the last insert statement (in FCache)
    std::vector<char> FInsertMask, FMask; // the columns it writes
    Boolean FInsertAll = false;           // every stored column but the rowid
    std::vector<size_t> FUsed;
    // Blob columns read with the record rather than on demand.
    std::vector<char> Eager;
    Boolean Lazy(size_t Col) const { return Columns[Col].IsBlob() && (Col >= Eager.size() || !Eager[Col]); }
};

// One field of an order.
struct TOrderField {
    Integer Col = 0;
    Boolean Desc = false;
    Boolean NoCase = false;
};

// A key: values for the leading fields of the order.
struct TKey {
    std::vector<TValue> V;
    Integer Fields = 0;
    Boolean Exclusive = false;
};

// A cursor over a table in the order of some of its columns (then rowid),
// optionally limited to a range of keys and to a condition. It seeks: the
// next record is the first whose key follows the current one, so nothing is
// held but the window's records, and a stepping statement is kept while
// moving on in one direction.
class TTableCursor : public TCursor {
public:
    TTableCursor(hDBIDb ADb, const String& TableName);
    ~TTableCursor() override;

    std::vector<TOrderField> Order;
    // Extra condition (SQL over quoted columns with ? placeholders) and its
    // values: the master link.
    std::string Where;
    std::vector<std::pair<Integer, TValue>> WhereValues; // column, value
    Boolean HasLow = false, HasHigh = false;
    TKey Low, High;
    // Call after changing Order, Where or the range.
    void Reconfigure();

    void SetToBegin() override;
    void SetToEnd() override;
    TGetResult GetNext(TRecord& R) override;
    TGetResult GetPrior(TRecord& R) override;
    TGetResult GetCurrent(TRecord& R) override;
    void SetToRecord(const TRecord& R) override;
    Integer RecordCount() override;
    Integer SeqNo() override;
    Boolean SetToSeqNo(Integer Value) override;
    void Changed() override;
    void Remember(const TRecord& R) override;
    Boolean StandsOn(const TRecord& R) const override { return FPos == posOn && FRowId == R.RowId; }
    Boolean SetToBookmark(const TBookmark& B) override;
    Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const override;

    // Positions on the first record whose key is at or after Key (after it
    // when Key.Exclusive); false at the end (the cursor is at the end).
    Boolean SeekKey(const TKey& Key, TRecord& R);
    // Compares R's first Fields order fields with Key in the order's sense.
    Integer CompareKey(const TRecord& R, const TKey& Key) const;
    // The record with this rowid inside the range and condition.
    Boolean Find(Int64 RowId, TRecord& R);
    // A key of the order fields as SQL values (binding form) from variants.
    void KeyFromVariants(const std::vector<Variant>& Values, TKey& Key) const;

private:
    enum TPos { posBegin, posEnd, posOn };
    struct TCond {
        std::string Sql;
        std::vector<std::pair<const TValue*, Integer>> Params; // value, column (-1 rowid)
    };
    // Binds the condition's values; answers the next parameter number.
    int Bind(TStmt& S, const TCond& C) const;
    Boolean ReadRowById(Int64 RowId, TRecord& R);
    void DropScan();
    std::string ColExpr(const TOrderField& F) const;
    // Condition "key op K" over the first n order fields (rowid last when
    // WithRowId); op is '>' or '<', OrEqual adds equality.
    void KeyCond(const std::vector<const TValue*>& K, size_t N, Boolean Greater, Boolean OrEqual, TCond& C) const;
    void BaseCond(TCond& C) const;
    std::string OrderBy(Boolean Reverse) const;
    TGetResult Step(Boolean Forward, TRecord& R);
    void StartScan(Boolean Forward);
    void BuildScan(Boolean Forward, size_t N, Boolean Inclusive);
    void KeyOf(const TRecord& R, std::vector<TValue>& K) const;

    std::string FTable;
    TPos FPos = posBegin;
    Int64 FRowId = 0;
    std::vector<TValue> FKey;          // the current record's order values
    // The stepping scan: its parts in turn, the one running, and the key it
    // started from (the parts' values point into it).
    struct TScanPart {
        std::string Sql;
        std::vector<std::pair<const TValue*, Integer>> Params;
        TStmt* Stmt = nullptr; // in FCache, once started
    };
    TStmt* OpenPart();
    std::vector<TScanPart> FParts;
    size_t FPart = 0;
    std::vector<TValue> FScanKey;
    Boolean FScanForward = true;
    Int64 FScanGeneration = -1;
    // The record the cursor stands on when a seek or a write just read it:
    // reading the current record again needs no statement.
    TRecord FCur;
    Integer FCount = -1;               // RecordCount, while the generation holds
    Int64 FCountGeneration = -1;
    Boolean FCurValid = false;
    Int64 FCurGeneration = -1;
};

// A cursor over a statement's answer. Rows read are kept (unless
// unidirectional), so the answer can be browsed both ways; a live answer
// writes to its single base table by rowid.
class TQueryCursor : public TCursor {
public:
    // Stmt is prepared and bound; RowIdCol is the result column of the
    // rowid (-1 when the answer is not live).
    TQueryCursor(hDBIDb ADb, std::unique_ptr<TStmt> Stmt, Integer RowIdCol, Boolean UniDirectional);
    // The statement goes back to the connection for the next open.
    ~TQueryCursor() override;
    void SetToBegin() override;
    void SetToEnd() override;
    TGetResult GetNext(TRecord& R) override;
    TGetResult GetPrior(TRecord& R) override;
    TGetResult GetCurrent(TRecord& R) override;
    void SetToRecord(const TRecord& R) override;
    Integer RecordCount() override;
    Integer SeqNo() override;
    Boolean SetToSeqNo(Integer Value) override;
    Boolean SetToBookmark(const TBookmark& B) override;
    Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const override;
    TBookmark Bookmark(const TRecord& R) const override;
    void Insert(TRecord& R) override;
    void Modify(TRecord& R) override;
    void Delete(const TRecord& R) override;
    // Column positions in the statement for each column.
    std::vector<int> ResultCol;

private:
    Boolean FetchOne();
    std::unique_ptr<TStmt> FStmt;
    Integer FRowIdCol;
    Boolean FUni;
    Boolean FDone = false;
    std::vector<TRecord> FRows; // the rows read, in answer order (live rows only)
    Int64 FPos = -1;            // -1 before the first, Rows.size() after the last
    Int64 FFetched = 0;         // rows read from the statement
    Int64 FGeneration = 0;      // the connection's changes when last stepped
    TRecord FUniRow;
};

struct TStmt::TDescription {
    Integer RowIdCol = -1;
    Boolean Live = false;
    String Table;
    int Reprepares = 0;
    std::vector<TColumn> Columns;
    std::vector<int> ResultCol;
};

// Fills the columns of a cursor over Raw's answer (skipping the rowid
// column); a live answer takes the columns of Cur.Table as its own.
void DescribeAnswer(TQueryCursor& Cur, TStmt& Raw, Integer RowIdCol, Boolean Live);

} // namespace velmora::dbi
