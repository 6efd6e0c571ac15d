// The SQLite side of the engine: connections, statements, the engine's
// errors, and the mapping between declared column types, stored values and
// the platform's native field values.
#include "platform/dbengine/engine_internal.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <cctype>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace velmora {

// ---------------------------------------------------------------- errors

EDBEngineError::EDBEngineError(DBIResult ErrorCode, const String& Message, Integer NativeError)
    : EDatabaseError(Message) {
    // The error itself becomes the first entry of FErrors, so a handler that walks the list finds
    // at least one entry, with the same code and text as the exception. Further entries come
    // through AddError.
    FErrors.emplace_back(ErrorCode, NativeError, Message);
}

void EDBEngineError::AddError(const TDBError& E) { FErrors.push_back(E); }

// Gives the fixed text for an engine code. DBIERR_NONE gives an empty text, and a code without a
// case of its own falls to the general "Engine error." rather than to nothing. Check, RaiseEngine
// and Raise build their messages on it.
String DbiErrorText(DBIResult Code) {
    switch (Code) {
    case DBIERR_NONE: return u"";
    case DBIERR_BOF: return u"At beginning of table.";
    case DBIERR_EOF: return u"At end of table.";
    case DBIERR_RECDELETED: return u"Record/Key deleted.";
    case DBIERR_NOSUCHTABLE: return u"Table does not exist.";
    case DBIERR_RECNOTFOUND: return u"Record not found.";
    case DBIERR_ENDOFBLOB: return u"End of BLOB.";
    case DBIERR_NOSUCHFIELD: return u"Field not found.";
    case DBIERR_NOSUCHINDEX: return u"Index does not exist.";
    case DBIERR_NOSUCHPROC: return u"Stored procedure not found.";
    case DBIERR_CANTOPEN: return u"Cannot open file.";
    case DBIERR_READONLYDB: return u"Database is read only.";
    case DBIERR_IOERROR: return u"I/O error.";
    case DBIERR_KEYVIOL: return u"Key violation.";
    case DBIERR_REQDERR: return u"Field value required.";
    case DBIERR_CONSTRAINT: return u"Constraint failed.";
    case DBIERR_FOREIGNKEY: return u"Master record missing.";
    case DBIERR_TYPEMISMATCH: return u"Type mismatch.";
    case DBIERR_INVALIDPARAM: return u"Invalid parameter.";
    case DBIERR_TABLEEXISTS: return u"Table already exists.";
    case DBIERR_LOCKED: return u"Table or record is locked by another user.";
    case DBIERR_INVALIDPASSWORD: return u"Invalid password.";
    case DBIERR_NOTSUFFTABLERIGHTS: return u"Insufficient table rights for operation.";
    case DBIERR_NOTSUFFFIELDRIGHTS: return u"Insufficient field rights for operation.";
    case DBIERR_NOTINTRANSACTION: return u"Not in a transaction.";
    case DBIERR_ACTIVETRAN: return u"A transaction is already active.";
    case DBIERR_NOTONRECORD: return u"Not positioned on a record.";
    case DBIERR_TABLEREADONLY: return u"Table is read only.";
    case DBIERR_QRYSYNTAX: return u"Invalid SQL statement.";
    case DBIERR_QRYEMPTY: return u"Query is empty.";
    case DBIERR_NOTSUPPORTED: return u"Capability not supported.";
    case DBIERR_UNKNOWNDB: return u"Unknown database.";
    case DBIERR_UNKNOWNALIAS: return u"Unknown alias.";
    default: return u"Engine error.";
    }
}

// Turns a status code into an exception. It knows no connection, so the error carries only the
// fixed text, without SQLite's message. Code that has a connection and an SQLite result goes
// through Raise.
void Check(DBIResult Status) {
    if (Status != DBIERR_NONE) throw EDBEngineError(Status, DbiErrorText(Status));
}

namespace dbi {

namespace {

// Conn is kept as an opaque pointer type and is cast back to SQLite's own here. Db must not be
// null, as it is read without a test.
sqlite3* C(hDBIDb Db) { return reinterpret_cast<sqlite3*>(Db->Conn); }

// With an open connection the text is that of its latest failed call, naming the table or column
// at fault. Without one, only the general text for Rc can be had. It has to be read before another
// SQLite call on the connection replaces it.
String SqliteMessage(hDBIDb Db, int Rc) {
    if (Db && Db->Conn) return S(sqlite3_errmsg(C(Db)));
    return S(sqlite3_errstr(Rc));
}

// Maps an SQLite result to an engine code. The low byte of a result is its primary code and the
// higher bits refine it: 2067 (SQLITE_CONSTRAINT_UNIQUE) has the low byte 19 (SQLITE_CONSTRAINT),
// so the outer switch finds the family and the inner one the exact constraint.
DBIResult CodeFor(int Rc, const String& Message) {
    switch (Rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DBIERR_LOCKED;
    case SQLITE_CONSTRAINT:
        // The full value is needed here, so a connection that did not report extended codes would
        // turn a constraint failure into the plain DBIERR_CONSTRAINT. OpenDatabase turns those
        // codes on.
        switch (Rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return DBIERR_KEYVIOL;
        case SQLITE_CONSTRAINT_NOTNULL:
            return DBIERR_REQDERR;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return DBIERR_FOREIGNKEY;
        case SQLITE_CONSTRAINT_DATATYPE:
            return DBIERR_TYPEMISMATCH;
        default:
            return DBIERR_CONSTRAINT;
        }
    case SQLITE_MISMATCH:
        return DBIERR_TYPEMISMATCH;
    case SQLITE_READONLY:
        return DBIERR_READONLYDB;
    case SQLITE_CANTOPEN:
        return DBIERR_CANTOPEN;
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return DBIERR_NOTSUFFTABLERIGHTS;
    case SQLITE_RANGE:
        return DBIERR_INVALIDPARAM;
    // SQLITE_ERROR covers many unlike failures under one number, so they are told apart by
    // SQLite's English message. Pos counts from 1 and gives 0 for not found. A message that
    // matches none of the phrases counts as a syntax error.
    case SQLITE_ERROR: {
        if (Pos(u"no such table", Message) > 0 || Pos(u"no such view", Message) > 0) return DBIERR_NOSUCHTABLE;
        if (Pos(u"no such column", Message) > 0 || Pos(u"has no column", Message) > 0) return DBIERR_NOSUCHFIELD;
        if (Pos(u"no such index", Message) > 0) return DBIERR_NOSUCHINDEX;
        if (Pos(u"already exists", Message) > 0) return DBIERR_TABLEEXISTS;
        if (Pos(u"cannot start a transaction", Message) > 0) return DBIERR_ACTIVETRAN;
        if (Pos(u"no transaction is active", Message) > 0) return DBIERR_NOTINTRANSACTION;
        return DBIERR_QRYSYNTAX;
    }
    // Whatever has no case of its own is reported as an I/O error, so a result that callers must
    // tell apart needs a case above.
    default:
        return DBIERR_IOERROR;
    }
}

} // namespace

// Raises an error found by the engine itself. The fixed text comes first and the detail on a
// second line, as in "Table does not exist." followed by the table's name. It does not return, and
// callers rely on that.
void RaiseEngine(DBIResult Code, const String& Message, Integer Native) {
    String text = DbiErrorText(Code);
    if (!Message.empty()) text += u"\n" + Message;
    throw EDBEngineError(Code, text, Native);
}

// Raises the connection's latest SQLite failure. It always throws, which is why callers such as
// TStmt::Step have no return after it. The message is taken first, before further calls on the
// connection.
void Raise(hDBIDb Db, int Rc, const String& Context) {
    String native = SqliteMessage(Db, Rc);
    int ext = (Db && Db->Conn) ? sqlite3_extended_errcode(C(Db)) : Rc;
    // The connection's extended code is used only when it belongs to the failure at hand. With Rc
    // 19 and an extended code of 2067 the low bytes agree and 2067 is kept; if they differ, the
    // connection is reporting some other call and Rc is used instead.
    if ((ext & 0xFF) != (Rc & 0xFF)) ext = Rc;
    DBIResult code = CodeFor(ext, native);
    String text = DbiErrorText(code) + u"\n" + native;
    if (!Context.empty()) text += u"\n" + Context;
    EDBEngineError e(code, text, ext);
    // The context becomes an entry of its own as well as the last line of the message, so a
    // handler can read it without taking the text apart.
    if (!Context.empty()) e.AddError(TDBError(code, ext, Context));
    throw e;
}

// Puts a name in double quotes for use as an SQL identifier, doubling the quotes inside it: a"b
// becomes "a""b". Names cannot be bound as parameters, so a name put into SQL text has to pass
// through here, or a blank, keyword or quote in it would change the statement.
std::string QuoteIdent(const std::string& Name) {
    std::string r = "\"";
    for (char c : Name) {
        if (c == '"') r += '"';
        r += c;
    }
    r += '"';
    return r;
}

std::string QuoteIdent(const String& Name) { return QuoteIdent(StringToUtf8(Name)); }

// ---------------------------------------------------------------- connections

hDBIDb OpenDatabase(const String& FileName, Boolean Folder, Boolean ReadOnly, Integer BusyTimeoutMs) {
    // The unique_ptr owns the handle until the connection is open, so an error raised on the way
    // frees it.
    auto db = std::make_unique<TDbiDatabase>();
    db->FileName = FileName;
    db->Folder = Folder;
    db->ReadOnly = ReadOnly;
    db->BusyTimeout = BusyTimeoutMs;
    // A folder has no single file to open: the main database is an empty one in memory, and
    // TableRef attaches the file of each table when it is first asked for.
    std::string path = Folder ? std::string(":memory:") : StringToUtf8(FileName);
    if (Folder && !std::filesystem::is_directory(std::filesystem::path(StringToUtf8(FileName))))
        RaiseEngine(DBIERR_CANTOPEN, u"Folder not found: " + FileName);
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so one connection and
    // its statements must not be used by two threads at the same time.
    int flags = (ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                SQLITE_OPEN_NOMUTEX;
    sqlite3* conn = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &conn, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. The message belongs to
        // it and is copied out first; after that the connection still has to be closed.
        String msg = conn ? S(sqlite3_errmsg(conn)) : S(sqlite3_errstr(rc));
        if (conn) sqlite3_close(conn);
        RaiseEngine(DBIERR_CANTOPEN, msg + u": " + FileName, rc);
    }
    db->Conn = reinterpret_cast<TSqlConn*>(conn);
    // Has to be on before statements run, because CodeFor tells a key violation from a missing
    // required value by the extended code.
    sqlite3_extended_result_codes(conn, 1);
    sqlite3_busy_timeout(conn, BusyTimeoutMs);
    hDBIDb h = db.release();
    try {
        // WAL lets readers go on while another connection writes. It is a property of the file and
        // changing it is a write, so it is left alone for a read-only database; for a folder each
        // file gets it in TableRef.
        if (!Folder && !ReadOnly) Exec(h, "PRAGMA journal_mode=WAL");
        // SQLite keeps foreign key checks off unless a connection asks for them, so this has to be
        // repeated for every connection opened.
        Exec(h, "PRAGMA foreign_keys=ON");
    } catch (...) {
        CloseDatabase(h);
        throw;
    }
    return h;
}

// Accepts null. The waiting statements are dropped first, while the connection they belong to
// still exists. With sqlite3_close_v2, SQLite keeps the connection itself alive until statements
// still held elsewhere are finalized, but the handle Db is gone at once and must not be used
// again.
void CloseDatabase(hDBIDb Db) {
    if (!Db) return;
    Db->Idle.clear();
    if (Db->Conn) sqlite3_close_v2(C(Db));
    delete Db;
}

namespace {

// Whether a statement's text starts with a word that changes the schema
// (after blanks and comments).
bool ChangesSchema(const std::string& Sql) {
    // Blanks and comments may alternate, so the loop goes on until neither is found: in a text
    // with a line "-- old" followed by "drop table T" the comment is passed over and DROP is seen.
    // A comment that never ends leaves no statement, hence false. Position k never passes the end
    // of the text, as compare would throw there.
    size_t k = 0;
    for (;;) {
        while (k < Sql.size() && std::isspace(static_cast<unsigned char>(Sql[k]))) ++k;
        if (Sql.compare(k, 2, "--") == 0) {
            k = Sql.find('\n', k);
            if (k == std::string::npos) return false;
        } else if (Sql.compare(k, 2, "/*") == 0) {
            k = Sql.find("*/", k + 2);
            if (k == std::string::npos) return false;
            k += 2;
        } else {
            break;
        }
    }
    // Only the first word is looked at, in upper case, so "create" and "CREATE" count alike. A
    // schema change further on in a text of several statements is not noticed.
    std::string word;
    while (k < Sql.size() && std::isalpha(static_cast<unsigned char>(Sql[k])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(Sql[k++])));
    return word == "CREATE" || word == "DROP" || word == "ALTER";
}

// A statement prepared before the schema changed still describes its old
// columns until it is stepped: the waiting ones are prepared anew.
void ForgetIdleStatements(hDBIDb Db) {
    // Clearing the list destroys the statements, and their destructors finalize them. Statements
    // in use are not in the list and stay as they are.
    if (Db) Db->Idle.clear();
}

} // namespace

// Runs SQL that returns no rows of interest and takes no parameters. Unlike TStmt it accepts
// several statements in one text, since sqlite3_exec runs them one after another and stops at the
// first failure.
void Exec(hDBIDb Db, const std::string& Sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(C(Db), Sql.c_str(), nullptr, nullptr, &err);
    // The separate message is not needed, as Raise reads the same text from the connection, but
    // SQLite allocated it and it must be freed.
    if (err) sqlite3_free(err);
    // Done even after a failure: an earlier statement of the same text may already have changed
    // the schema.
    if (ChangesSchema(Sql)) ForgetIdleStatements(Db);
    if (rc != SQLITE_OK) Raise(Db, rc);
}

// Ends each read still open on the connection, whoever started it. An open read holds its snapshot
// of the file, and under WAL a write cannot start from a snapshot that another connection has
// since written past. A statement reset here begins again from its first row if it is stepped, so
// the rise in Generation lets a holder see that its read was cut off.
void ReleaseReads(hDBIDb Db) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(C(Db), nullptr); s; s = sqlite3_next_stmt(C(Db), s))
        if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
    ++Db->Generation;
}

// Runs a change given as text, in the order the cursor writes use: open reads are ended first, but
// only outside a transaction, and Generation rises after the change has succeeded. A failure
// throws before that last step.
void ExecChange(hDBIDb Db, const std::string& Sql) {
    if (!InTransaction(Db)) ReleaseReads(Db);
    Exec(Db, Sql);
    ++Db->Generation;
}

// The value is the connection's, not a table's: the next successful insert on the same connection
// replaces it, so it has to be read straight after the insert.
Int64 LastInsertRowId(hDBIDb Db) { return sqlite3_last_insert_rowid(C(Db)); }
// SQLite is in autocommit mode exactly when no transaction is open, so a BEGIN run as plain SQL is
// noticed as well.
Boolean InTransaction(hDBIDb Db) { return sqlite3_get_autocommit(C(Db)) == 0; }

namespace {

// A folder's table name "Customer.db" is the file Customer.db holding the
// table Customer; a file database's "Customer.db" is its table Customer.
String BaseName(const String& TableName) {
    std::filesystem::path p(StringToUtf8(TableName));
    std::string stem = p.stem().string();
    std::string ext = LowerCase(S(p.extension().string())).empty() ? "" : p.extension().string();
    String lext = LowerCase(S(ext));
    // Only these endings are taken off, in any case. "Customer.DB" gives Customer, while
    // "sales.orders" is kept whole, because a dot may be part of a table's name.
    if (lext == u".db" || lext == u".dbf" || lext == u".sqlite" || lext == u".sqlite3" || lext == u".txt")
        return S(stem);
    return TableName;
}

String SchemaFor(const String& TableName) {
    // Schema names are our own: the base name, lower case, so that one
    // file is attached once whatever case a dataset uses.
    return u"t_" + LowerCase(BaseName(TableName));
}

// Gives the path of the file that holds a folder's table: "Customer" becomes Customer.db inside
// the folder, a name with an extension keeps it, and an absolute path is used as it stands,
// without the folder.
String FileFor(hDBIDb Db, const String& TableName) {
    std::filesystem::path p(StringToUtf8(TableName));
    if (!p.has_extension()) p += ".db";
    if (p.is_relative()) p = std::filesystem::path(StringToUtf8(Db->FileName)) / p;
    return S(p.string());
}

} // namespace

// For a folder, "Customer.db" gives the schema t_customer and the table Customer; for a file
// database, the schema main and the table Customer. Nothing is attached or looked up here, so a
// folder's schema may not exist yet.
void SplitTableName(hDBIDb Db, const String& TableName, String& Schema, String& Table) {
    Table = BaseName(TableName);
    Schema = Db->Folder ? SchemaFor(TableName) : String(u"main");
}

// Gives the quoted schema and table for use in SQL and, for a folder, attaches the table's file
// first if needed. With MustExist false the table may be missing, as it is before it is created.
std::string TableRef(hDBIDb Db, const String& TableName, Boolean MustExist) {
    if (TableName.empty()) RaiseEngine(DBIERR_NOSUCHTABLE, u"No table name given.");
    String schema, table;
    SplitTableName(Db, TableName, schema, table);
    if (Db->Folder) {
        Boolean attached = false;
        for (const String& a : Db->Attached)
            if (a == schema) attached = true;
        if (!attached) {
            String file = FileFor(Db, TableName);
            // Has to be tested before attaching, because SQLite would create a file that is not
            // there instead of failing.
            if (MustExist && !std::filesystem::exists(std::filesystem::path(StringToUtf8(file))))
                RaiseEngine(DBIERR_NOSUCHTABLE, TableName);
            // The file name is bound as a parameter, so quotes in a path do no harm. The schema
            // name is an identifier and has to be quoted into the text.
            TStmt att(Db, "ATTACH DATABASE ? AS " + QuoteIdent(schema));
            att.BindText(1, file);
            att.Exec();
            Db->Attached.push_back(schema);
            if (!Db->ReadOnly) Exec(Db, "PRAGMA " + QuoteIdent(schema) + ".journal_mode=WAL");
        }
    }
    // TableExists may call back here, but only with MustExist false and only for a file not yet
    // attached, so the two cannot call each other without end.
    if (MustExist && !TableExists(Db, TableName)) RaiseEngine(DBIERR_NOSUCHTABLE, TableName);
    return QuoteIdent(schema) + "." + QuoteIdent(table);
}

// Looks for a table or view, ignoring the case of ASCII letters as SQLite does for names. For a
// folder, asking can attach the file as a side effect. A missing file simply gives false.
Boolean TableExists(hDBIDb Db, const String& TableName) {
    String schema, table;
    SplitTableName(Db, TableName, schema, table);
    if (Db->Folder) {
        Boolean attached = false;
        for (const String& a : Db->Attached)
            if (a == schema) attached = true;
        if (!attached) {
            if (!std::filesystem::exists(std::filesystem::path(StringToUtf8(FileFor(Db, TableName))))) return false;
            TableRef(Db, TableName, false);
        }
    }
    // Each attached file has a sqlite_master of its own, so the schema has to be named. The table
    // name is compared as a value here and therefore bound, not quoted.
    TStmt s(Db, "SELECT 1 FROM " + QuoteIdent(schema) +
                    ".sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE");
    s.BindText(1, table);
    return s.Step();
}

// ---------------------------------------------------------------- statements

namespace {
sqlite3_stmt* St(TSqlStmt* S) { return reinterpret_cast<sqlite3_stmt*>(S); }
} // namespace

// Prepares one statement and throws if that fails, so a TStmt that exists has a usable statement.
// Db is kept as a plain pointer and has to outlive the object.
TStmt::TStmt(hDBIDb Db, const std::string& Sql) : FDb(Db), FSql(Sql) {
    if (!Db || !Db->Conn) RaiseEngine(DBIERR_UNKNOWNDB, u"The database is not open.");
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(C(Db), Sql.c_str(), static_cast<int>(Sql.size()), &s, &tail);
    if (rc != SQLITE_OK) Raise(Db, rc);
    // Text that is empty or holds only comments is no error to SQLite: it gives OK and no
    // statement. Without this test the null would reach every later call.
    if (!s) RaiseEngine(DBIERR_QRYEMPTY, String());
    while (tail && *tail && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
    if (tail && *tail && *tail != ';') {
        // The destructor does not run when a constructor throws, and FStmt is not set yet, so the
        // statement is finalized by hand.
        sqlite3_finalize(s);
        // One statement per call: a second one hidden behind a semicolon is
        // refused, not run.
        RaiseEngine(DBIERR_QRYSYNTAX, u"Only one statement can be run at a time.");
    }
    FStmt = reinterpret_cast<TSqlStmt*>(s);
    // Worked out once, because Step asks for it on every call. A statement that SQLite says cannot
    // write is ruled out without looking at its text.
    FChangesSchema = !sqlite3_stmt_readonly(s) && ChangesSchema(Sql);
}

namespace {
// The limit holds for each connection, not for the program.
constexpr size_t MaxIdleStatements = 16;
}

// Hands out a waiting statement with exactly the same text, or prepares a new one. The statement
// leaves the list, so two callers never share one, and it comes back without bindings. The caller
// owns it and may pass it to ReturnStatement when done.
std::unique_ptr<TStmt> TakeStatement(hDBIDb Db, const std::string& Sql) {
    if (Db) {
        // Searched from the newest, the most likely to be wanted again.
        for (auto it = Db->Idle.rbegin(); it != Db->Idle.rend(); ++it)
            if ((*it)->Sql() == Sql) {
                std::unique_ptr<TStmt> s = std::move(*it);
                // A reverse iterator's base() lies one element after the one it stands for, so the
                // iterator is stepped once before base() is taken. The entry erased is the one
                // just emptied by the move.
                Db->Idle.erase(std::next(it).base());
                s->Reset();
                return s;
            }
    }
    return std::make_unique<TStmt>(Db, Sql);
}

// Takes ownership in every case: a statement that cannot be kept is finalized when Stmt goes out
// of scope. The connection's handle is read here, so it must still exist. The same text may wait
// more than once, when two users had it at the same time.
void ReturnStatement(std::unique_ptr<TStmt> Stmt) {
    if (!Stmt || !Stmt->Db() || !Stmt->Db()->Conn) return;
    Stmt->Reset(); // no read stays open on the file while it waits
    std::vector<std::unique_ptr<TStmt>>& idle = Stmt->Db()->Idle;
    // New entries go to the end, so the first has waited longest. With 16 waiting, that one is
    // finalized before the newcomer is added, and the list stays at 16.
    if (idle.size() >= MaxIdleStatements) idle.erase(idle.begin());
    idle.push_back(std::move(Stmt));
}

TStmt::~TStmt() {
    if (FStmt) sqlite3_finalize(St(FStmt));
}

// Makes the statement ready for other values: the read ends and all parameters go back to NULL.
// The result of sqlite3_reset is ignored, since it only repeats the error of the last step, which
// Step has already raised.
void TStmt::Reset() {
    sqlite3_reset(St(FStmt));
    sqlite3_clear_bindings(St(FStmt));
    FRunning = false;
}

// Ends the read like Reset but keeps the bindings, so the next Step runs the same query again with
// the same values.
void TStmt::Rewind() {
    sqlite3_reset(St(FStmt));
    FRunning = false;
}

// Parameters count from 1 in all the Bind methods. SQLite refuses to bind to a statement that is
// in the middle of its rows, so Reset or Rewind has to come first. An index out of range is
// refused too and is raised as DBIERR_INVALIDPARAM.
void TStmt::BindNull(int Index) {
    int rc = sqlite3_bind_null(St(FStmt), Index);
    if (rc != SQLITE_OK) Raise(FDb, rc);
}
void TStmt::BindInt(int Index, Int64 Value) {
    int rc = sqlite3_bind_int64(St(FStmt), Index, Value);
    if (rc != SQLITE_OK) Raise(FDb, rc);
}
void TStmt::BindDouble(int Index, Double Value) {
    int rc = sqlite3_bind_double(St(FStmt), Index, Value);
    if (rc != SQLITE_OK) Raise(FDb, rc);
}
void TStmt::BindText(int Index, const String& Value) {
    // Plain ASCII goes in as the file's own UTF-8 without SQLite's
    // conversion (which allocates per value). Each parameter has a text of
    // its own that stays as it is until that parameter is bound again (or
    // the statement goes), so SQLite can use it in place rather than
    // copying it once more. The list is sized once: growing it would move
    // the short texts kept inside their strings while SQLite still points
    // at them.
    if (FScratch.empty()) FScratch.resize(static_cast<size_t>(sqlite3_bind_parameter_count(St(FStmt))));
    // An index outside the list skips the short way and reaches the bind call further down, where
    // SQLite itself refuses it.
    if (Index >= 1 && static_cast<size_t>(Index) <= FScratch.size()) {
        std::string& text = FScratch[static_cast<size_t>(Index - 1)];
        const size_t n = Value.size();
        text.resize(n);
        const Char* from = Value.data();
        char* to = text.data();
        Char any = 0;
        for (size_t i = 0; i < n; ++i) {
            // Copying and testing happen in one pass. A bit set in one character stays set in any,
            // so it ends below 0x80 only if every character is ASCII: "A" (0x41) with "é" (0xE9)
            // gives 0xE9. In that case the narrowed copy is useless and the text is bound as
            // UTF-16 below.
            any |= from[i];
            to[i] = static_cast<char>(from[i]);
        }
        if (any < 0x80) {
            int rc = sqlite3_bind_text(St(FStmt), Index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            if (rc != SQLITE_OK) Raise(FDb, rc);
            return;
        }
    }
    // SQLite would store a lone surrogate as U+FFFD: refused, not changed
    if (HasUnpairedSurrogate(Value))
        RaiseEngine(DBIERR_TYPEMISMATCH, u"A text holding an unpaired surrogate cannot be stored");
    // SQLite expects the length in bytes, two for each UTF-16 unit. Value belongs to the caller,
    // so SQLITE_TRANSIENT makes SQLite take a copy of its own.
    int rc = sqlite3_bind_text16(St(FStmt), Index, Value.data(), static_cast<int>(Value.size() * 2),
                                 SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Raise(FDb, rc);
}
// For text that is UTF-8 already, such as memos and dates. The value is copied, so a temporary may
// be passed.
void TStmt::BindUtf8(int Index, const std::string& Value) {
    int rc = sqlite3_bind_text(St(FStmt), Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Raise(FDb, rc);
}
void TStmt::BindBlob(int Index, const TBytes& Value) {
    static const Byte empty = 0;
    // A null pointer would bind NULL. An empty value points at a static byte with length 0
    // instead, and so is stored as a blob of no bytes, distinct from NULL.
    int rc = sqlite3_bind_blob(St(FStmt), Index, Value.empty() ? &empty : Value.data(),
                               static_cast<int>(Value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Raise(FDb, rc);
}

// Binds by the type of the value, not of a column, for parameters whose column is not known. Empty
// and null both become NULL, and a kind without a case of its own is bound as text unless it is an
// array.
void TStmt::BindVariant(int Index, const Variant& V) {
    switch (VarType(V)) {
    case varEmpty:
    case varNull:
        BindNull(Index);
        break;
    case varBoolean:
        BindInt(Index, V.AsBoolean() ? 1 : 0);
        break;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64:
        BindInt(Index, V.AsInt64());
        break;
    case varSingle: case varDouble: case varCurrency:
        BindDouble(Index, V.AsDouble());
        break;
    case varDate: {
        // A date takes the way of a DateTime column, so it is written in the same text form as
        // stored values. Both parts are written, as in "2024-01-31 00:00:00", even when the time
        // is zero.
        TValue t;
        TColumn c;
        c.Store = TStore::DateTime;
        c.Type = ftDateTime;
        VariantToValue(c, V, t);
        BindValue(*this, Index, c, t);
        break;
    }
    default:
        if (VarIsArray(V)) {
            TBytes b;
            // An array is taken as bytes. Its bounds are asked for because an array need not start
            // at 0, and each element is cut down to its low 8 bits.
            for (Integer i = VarArrayLowBound(V, 1); i <= VarArrayHighBound(V, 1); ++i)
                b.push_back(static_cast<Byte>(V.GetElement({i}).AsInteger()));
            BindBlob(Index, b);
        } else {
            BindText(Index, V.AsString());
        }
    }
}

int TStmt::ParamCount() const { return sqlite3_bind_parameter_count(St(FStmt)); }

// True means a row is ready for the Column methods; false means the statement has finished. Errors
// are raised. Texts and values that SQLite hands out for a row hold only until the next step or
// reset, which is why the Column methods return copies.
Boolean TStmt::Step() {
    int rc = sqlite3_step(St(FStmt));
    if (FChangesSchema) ForgetIdleStatements(FDb);
    if (rc == SQLITE_ROW) {
        FRunning = true;
        return true;
    }
    FRunning = false;
    if (rc == SQLITE_DONE) return false;
    // Resetting before the throw ends the failed run, so the statement holds nothing open and can
    // be bound and run again.
    sqlite3_reset(St(FStmt));
    Raise(FDb, rc);
}

// Counts how often SQLite had to prepare the statement anew by itself, for example after a schema
// change. The last argument, 0, leaves the counter as it is instead of clearing it.
int TStmt::Reprepares() const { return sqlite3_stmt_status(St(FStmt), SQLITE_STMTSTATUS_REPREPARE, 0); }

// Runs to the end, passing over any rows, and resets, keeping the bindings. The count is that of
// the connection's latest INSERT, UPDATE or DELETE; other statements leave the earlier number
// standing, so it means something only after one of these three.
Integer TStmt::Exec() {
    while (Step()) {
    }
    Integer n = sqlite3_changes(C(FDb));
    sqlite3_reset(St(FStmt));
    return n;
}

int TStmt::ColumnCount() const { return sqlite3_column_count(St(FStmt)); }
int TStmt::ColumnType(int Col) const { return sqlite3_column_type(St(FStmt), Col); }
Int64 TStmt::ColumnInt(int Col) const { return sqlite3_column_int64(St(FStmt), Col); }
Double TStmt::ColumnDouble(int Col) const { return sqlite3_column_double(St(FStmt), Col); }
String TStmt::ColumnText(int Col) const {
    // The text has to be asked for before its length, since this call may convert the value and
    // the length is that of the converted form. The length comes in bytes and is halved for UTF-16
    // units. Using it keeps zero characters inside the text.
    const void* p = sqlite3_column_text16(St(FStmt), Col);
    if (!p) return String();
    int n = sqlite3_column_bytes16(St(FStmt), Col);
    return String(static_cast<const Char*>(p), static_cast<size_t>(n) / 2);
}
std::string TStmt::ColumnUtf8(int Col) const {
    const unsigned char* p = sqlite3_column_text(St(FStmt), Col);
    if (!p) return std::string();
    int n = sqlite3_column_bytes(St(FStmt), Col);
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}
TBytes TStmt::ColumnBlob(int Col) const {
    const void* p = sqlite3_column_blob(St(FStmt), Col);
    int n = sqlite3_column_bytes(St(FStmt), Col);
    // NULL and a blob of no bytes both come back empty. A caller that must tell them apart asks
    // ColumnType.
    if (!p || n <= 0) return TBytes();
    const Byte* b = static_cast<const Byte*>(p);
    return TBytes(b, b + n);
}
String TStmt::ColumnName(int Col) const {
    const char* n = sqlite3_column_name(St(FStmt), Col);
    return n ? S(n) : String();
}
// Empty for an expression, which has no declared type, as in SELECT Price * 2. A plain column
// gives the type as written in its table.
String TStmt::ColumnDeclType(int Col) const {
    const char* n = sqlite3_column_decltype(St(FStmt), Col);
    return n ? S(n) : String();
}
String TStmt::ColumnTable(int Col) const {
    const char* n = sqlite3_column_table_name(St(FStmt), Col);
    return n ? S(n) : String();
}
// The column's own name in its table, whatever alias the query uses: for SELECT Name AS N,
// ColumnName gives N and this gives Name. For an expression it is empty.
String TStmt::ColumnOrigin(int Col) const {
    const char* n = sqlite3_column_origin_name(St(FStmt), Col);
    return n ? S(n) : String();
}
Boolean TStmt::IsReadOnly() const { return sqlite3_stmt_readonly(St(FStmt)) != 0; }

// ---------------------------------------------------------------- types

namespace {

Boolean HasWord(const String& Upper, const Char* Word) { return Upper.find(Word) != String::npos; }

// Reads the first number in the brackets of a declared type, or 0 when there is none. For
// "VARCHAR(30)" the bracket is at position 8 counted from 1, reading starts at 9 and stops at ")",
// giving 30. For "DECIMAL(10,2)" it stops at the comma with 10.
Integer SizeIn(const String& Decl) {
    Integer open = Pos(u"(", Decl);
    if (open == 0) return 0;
    Integer n = 0;
    for (Integer i = open + 1; i <= static_cast<Integer>(Decl.size()); ++i) {
        Char c = Decl[static_cast<size_t>(i - 1)];
        if (c < u'0' || c > u'9') break;
        n = n * 10 + (c - u'0');
        // Stops once the number is above 1048576, so that a long run of digits cannot overflow the
        // Integer.
        if (n > 1 << 20) break;
    }
    return n;
}

} // namespace

// Finds the field type by looking for words inside the declared type, in any case. The first match
// wins, so the order of the tests is part of the rule: "BIGINT" and "SMALLINT" also contain INT,
// and "DATETIME" contains both DATE and TIME. A new word has to go before every shorter word it
// contains.
void TypeFromDecl(const String& Decl, TFieldType& Type, Integer& Size, TStore& Store) {
    String u = UpperCase(Decl);
    Size = 0;
    if (HasWord(u, u"AUTOINC")) {
        Type = ftAutoInc;
    } else if (HasWord(u, u"BIGINT") || HasWord(u, u"INT8") || HasWord(u, u"LARGEINT")) {
        Type = ftLargeint;
    } else if (HasWord(u, u"SMALLINT")) {
        Type = ftSmallint;
    } else if (u == u"WORD") {
        Type = ftWord;
    } else if (HasWord(u, u"BOOL") || HasWord(u, u"LOGICAL")) {
        Type = ftBoolean;
    } else if (HasWord(u, u"INT")) {
        Type = ftInteger;
    } else if (HasWord(u, u"GRAPHIC") || HasWord(u, u"IMAGE") || HasWord(u, u"PICTURE")) {
        Type = ftGraphic;
    } else if (HasWord(u, u"MEMO") || HasWord(u, u"TEXT") || HasWord(u, u"CLOB")) {
        Type = ftMemo;
    } else if (HasWord(u, u"CHAR") || HasWord(u, u"STRING")) {
        Type = HasWord(u, u"NCHAR") || HasWord(u, u"NVARCHAR") ? ftWideString : ftString;
        Size = SizeIn(u);
        // A text without a length gets room for 255, the same as a type not recognised at all.
        if (Size == 0) Size = 255;
    } else if (HasWord(u, u"BLOB") || HasWord(u, u"BINARY") || HasWord(u, u"BYTES")) {
        Type = ftBlob;
    } else if (HasWord(u, u"BCD")) {
        // BCD(n): n decimals, the size of a BCD field.
        Type = ftBCD;
        Size = SizeIn(u);
    } else if (HasWord(u, u"MONEY") || HasWord(u, u"CURRENCY")) {
        Type = ftCurrency;
    } else if (HasWord(u, u"REAL") || HasWord(u, u"FLOA") || HasWord(u, u"DOUB") || HasWord(u, u"NUMERIC") ||
               HasWord(u, u"DECIMAL") || HasWord(u, u"NUMBER")) {
        Type = ftFloat;
    } else if (HasWord(u, u"DATETIME") || HasWord(u, u"TIMESTAMP")) {
        Type = ftDateTime;
    } else if (HasWord(u, u"DATE")) {
        Type = ftDate;
    } else if (HasWord(u, u"TIME")) {
        Type = ftTime;
    } else {
        Type = ftString;
        Size = 255;
    }
    Store = StoreOf(Type);
}

// Decides which member of TValue holds a column's value and which form it takes in the file.
// ReadValue, BindValue and the variant conversions all follow it, so moving a type to another
// store changes how existing files are read. Types not listed count as integers.
TStore StoreOf(TFieldType Type) {
    switch (Type) {
    case ftBoolean: return TStore::Bool;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftSingle: case ftExtended: return TStore::Float;
    case ftDate: return TStore::Date;
    case ftTime: return TStore::Time;
    case ftDateTime: case ftTimeStamp: return TStore::DateTime;
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid: return TStore::Text;
    case ftMemo: case ftFmtMemo: case ftWideMemo: return TStore::Memo;
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftParadoxOle:
    case ftDBaseOle: case ftOraBlob: case ftOraClob:
        return TStore::Blob;
    default: return TStore::Int;
    }
}

// Gives the column type to write when a table is created. The words are chosen so that
// TypeFromDecl recognises them: DATETIME comes back as ftDateTime and TEXT as ftMemo. Several
// field types share one declaration, so the exact type is not always recovered: ftFixedWideChar
// returns as ftWideString.
std::string DeclOf(TFieldType Type, Integer Size) {
    auto sized = [&](const char* Name) {
        // A text without a positive size is declared with 20, so a missing size gives VARCHAR(20).
        return std::string(Name) + "(" + std::to_string(Size > 0 ? Size : 20) + ")";
    };
    switch (Type) {
    case ftString: case ftGuid: return sized("VARCHAR");
    case ftFixedChar: return sized("CHAR");
    case ftWideString: case ftFixedWideChar: return sized("NVARCHAR");
    case ftSmallint: case ftShortint: case ftByte: return "SMALLINT";
    case ftWord: return "WORD";
    case ftLargeint: case ftLongWord: return "BIGINT";
    // SQLite accepts AUTOINCREMENT only in this full form, which makes the column the rowid
    // itself. It brings the table's primary key with it, so a second one must not be declared.
    case ftAutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case ftBoolean: return "BOOLEAN";
    case ftFloat: case ftSingle: case ftExtended: return "DOUBLE";
    case ftCurrency: return "MONEY";
    case ftBCD: case ftFMTBcd: return "DECIMAL";
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftDateTime: case ftTimeStamp: return "DATETIME";
    case ftMemo: case ftFmtMemo: case ftWideMemo: return "TEXT";
    case ftGraphic: return "GRAPHIC";
    case ftBlob: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle:
    case ftOraBlob: case ftOraClob:
        return "BLOB";
    default: return "INTEGER";
    }
}

// ---------------------------------------------------------------- values

namespace {

// Dates are stored as ISO text ("2024-01-31", "13:45:00.250",
// "2024-01-31 13:45:00"), which sorts as the dates do.
std::string DateText(TStore Store, TDateTime D) {
    char buf[40];
    Word y, mo, d, h, mi, s, ms;
    DecodeDate(D, y, mo, d);
    DecodeTime(D, h, mi, s, ms);
    std::string r;
    // A time alone has no date part and a date alone no time part; a DateTime gets both, with a
    // blank between.
    if (Store != TStore::Time) {
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", unsigned(y), unsigned(mo), unsigned(d));
        r = buf;
    }
    if (Store != TStore::Date) {
        // Milliseconds are written only when there are some. "13:45:00" still sorts before
        // "13:45:00.250", being the start of it.
        if (ms)
            std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u", unsigned(h), unsigned(mi), unsigned(s), unsigned(ms));
        else
            std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(h), unsigned(mi), unsigned(s));
        if (!r.empty()) r += ' ';
        r += buf;
    }
    return r;
}

// Reads exactly N digits and moves P past them. On failure P may stand after the digits already
// read, so callers give up instead of trying another form from there.
Boolean Digits(const char*& P, const char* End, int N, int& Out) {
    Out = 0;
    for (int i = 0; i < N; ++i) {
        if (P >= End || *P < '0' || *P > '9') return false;
        Out = Out * 10 + (*P++ - '0');
    }
    return true;
}

// Reads what DateText writes, and also a T between date and time, a time without seconds and
// fractions of any length. The whole text has to be used up. D is set only on success, so a caller
// can fall back to another conversion.
Boolean ParseDateText(const std::string& T, Double& D) {
    const char* p = T.data();
    const char* end = p + T.size();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    TDateTime date = 0, time = 0;
    Boolean any = false;
    // The length is tested first, so the fixed positions read below lie inside the text. The dash
    // after four characters tells a date from a time.
    if (end - p >= 10 && p[4] == '-') {
        if (!Digits(p, end, 4, y) || *p++ != '-' || !Digits(p, end, 2, mo) || *p++ != '-' || !Digits(p, end, 2, d))
            return false;
        if (!TryEncodeDate(Word(y), Word(mo), Word(d), date)) return false;
        any = true;
        if (p < end && (*p == ' ' || *p == 'T')) ++p;
    }
    if (end - p >= 5 && p[2] == ':') {
        if (!Digits(p, end, 2, h) || *p++ != ':' || !Digits(p, end, 2, mi)) return false;
        if (p < end && *p == ':') {
            ++p;
            if (!Digits(p, end, 2, s)) return false;
            if (p < end && *p == '.') {
                ++p;
                int n = 0;
                // Up to three digits count as milliseconds and a shorter fraction is filled up:
                // ".25" reads as 25 after two digits and becomes 250. Further digits are passed
                // over without rounding, so ".2509" also gives 250.
                while (p < end && *p >= '0' && *p <= '9' && n < 3) {
                    ms = ms * 10 + (*p++ - '0');
                    ++n;
                }
                while (n++ < 3) ms *= 10;
                while (p < end && *p >= '0' && *p <= '9') ++p;
            }
        }
        if (!TryEncodeTime(Word(h), Word(mi), Word(s), Word(ms), time)) return false;
        any = true;
    }
    if (!any || p != end) return false;
    // In a TDateTime the fraction is the time of day whatever the sign, so for days before day 0
    // it is taken away: day -2 at 06:00 is -2.25, not -1.75.
    D = date < 0 ? date - time : date + time;
    return true;
}

} // namespace

void ReadValue(const TStmt& Stmt, int Col, const TColumn& Column, TValue& V) {
    // Through the column's value object: one call into the connection per
    // column, the rest reads the value itself; texts are copied into the
    // buffer's own string, which keeps its room from record to record.
    sqlite3_value* val = sqlite3_column_value(St(Stmt.Handle()), Col);
    V.Changed = false;
    // A value read from the file counts as loaded and unchanged. Modify and Insert write only
    // values marked as changed, so one read here is not written back until it is set again.
    V.Loaded = true;
    int t = sqlite3_value_type(val);
    if (t == SQLITE_NULL) {
        V.Null = true;
        return;
    }
    V.Null = false;
    // The column decides how the value is read, not the type it was stored with. SQLite lets a
    // column hold any type and converts on request, so the text "12" in an integer column reads as
    // 12.
    switch (Column.Store) {
    case TStore::Int:
    case TStore::Bool:
        V.I = sqlite3_value_int64(val);
        break;
    case TStore::Float:
        V.D = sqlite3_value_double(val);
        break;
    case TStore::Date:
    case TStore::Time:
    case TStore::DateTime:
        // Dates are normally ISO text. Text that cannot be read as a date gives null instead of an
        // error, so one bad value does not stop the whole record; a number is taken as the
        // TDateTime itself.
        if (t == SQLITE_TEXT) {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(val));
            if (!ParseDateText(std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(val))), V.D))
                V.Null = true;
        } else {
            V.D = sqlite3_value_double(val);
        }
        break;
    case TStore::Text: {
        // Most texts are ASCII: their bytes are kept as they are (no
        // conversion by the library, which allocates for each). Any other
        // text is converted by the library now, as it always was.
        const unsigned char* a = t == SQLITE_TEXT ? sqlite3_value_text(val) : nullptr;
        if (a) {
            size_t n = static_cast<size_t>(sqlite3_value_bytes(val));
            unsigned char high = 0;
            for (size_t i = 0; i < n; ++i) high |= a[i];
            if (high < 0x80) {
                V.SetAscii(reinterpret_cast<const char*>(a), n);
                break;
            }
        }
        // Also reached by values that are not text: a number in a text column comes out as its
        // digits.
        const Char* p = static_cast<const Char*>(sqlite3_value_text16(val));
        size_t n = static_cast<size_t>(sqlite3_value_bytes16(val)) / 2;
        if (p)
            V.SetStr().assign(p, n);
        else
            V.SetStr().clear();
        break;
    }
    case TStore::Memo:
    case TStore::Blob: {
        // Text is asked for as text so that its bytes are UTF-8 whatever encoding the file uses,
        // which is the form V.Y has for a memo. The length has to be read after this call, because
        // the call may convert the value.
        const Byte* p = t == SQLITE_TEXT ? static_cast<const Byte*>(static_cast<const void*>(sqlite3_value_text(val)))
                                         : static_cast<const Byte*>(sqlite3_value_blob(val));
        size_t n = static_cast<size_t>(sqlite3_value_bytes(val));
        if (p)
            V.Y.assign(p, p + n);
        else
            V.Y.clear();
        break;
    }
    }
}

// The counterpart of ReadValue: each store is written in the form that is read back there. A null
// value is bound as NULL whatever the store.
void BindValue(TStmt& Stmt, int Index, const TColumn& Column, const TValue& V) {
    if (V.Null) {
        Stmt.BindNull(Index);
        return;
    }
    switch (Column.Store) {
    case TStore::Int:
    case TStore::Bool:
        Stmt.BindInt(Index, V.I);
        break;
    case TStore::Float:
        Stmt.BindDouble(Index, V.D);
        break;
    case TStore::Date:
    case TStore::Time:
    case TStore::DateTime:
        Stmt.BindUtf8(Index, DateText(Column.Store, V.D));
        break;
    case TStore::Text:
        Stmt.BindText(Index, V.Str());
        break;
    case TStore::Memo:
        // A memo goes in as text and a blob as bytes, though both are held in V.Y. SQLite keeps
        // the two types apart and never finds them equal in a comparison.
        Stmt.BindUtf8(Index, std::string(V.Y.begin(), V.Y.end()));
        break;
    case TStore::Blob:
        Stmt.BindBlob(Index, V.Y);
        break;
    }
}

// Copies a value into the caller's native variable and returns false for null, leaving the
// variable untouched. With Native null it only tells whether there is a value. Native has to point
// at the type that goes with Column.Kind(): every integer field uses an Int64, and a date a
// Double.
Boolean GetNative(const TColumn& Column, const TValue& V, void* Native) {
    if (V.Null) return false;
    if (!Native) return true;
    switch (Column.Kind()) {
    case TNativeKind::Int:
        *static_cast<Int64*>(Native) = Column.Store == TStore::Float ? static_cast<Int64>(V.D) : V.I;
        break;
    case TNativeKind::Float:
        *static_cast<Double*>(Native) = Column.Store == TStore::Float ? V.D : static_cast<Double>(V.I);
        break;
    case TNativeKind::Curr:
        // A Currency holds ten-thousandths as an integer, so 12.34 becomes 123400. Rounding
        // matters: the product may fall a hair below the whole number, and a plain cast would then
        // lose one unit.
        static_cast<Currency*>(Native)->Value = static_cast<Int64>(std::llround(V.D * 10000.0));
        break;
    case TNativeKind::Bool:
        *static_cast<Boolean*>(Native) = V.I != 0;
        break;
    case TNativeKind::DateTime:
        *static_cast<Double*>(Native) = V.D;
        break;
    case TNativeKind::Str:
        *static_cast<String*>(Native) = V.Str();
        break;
    case TNativeKind::Bytes:
        *static_cast<TBytes*>(Native) = V.Y;
        break;
    case TNativeKind::None:
        return false;
    }
    return true;
}

// Puts a field's native value into the record buffer and marks it as changed, so the next Insert
// or Modify writes it. Marking it as loaded keeps LoadBlob from replacing the new value with the
// one in the file.
void SetNative(const TColumn& Column, TValue& V, const void* Native) {
    V.Changed = true;
    V.Loaded = true;
    if (!Native) {
        // No native value means null, which is what a fresh TValue stands for. Changed has to be
        // set again, since the assignment replaced the whole value; without it, setting a field to
        // null would not be written.
        V = TValue();
        V.Changed = true;
        return;
    }
    V.Null = false;
    switch (Column.Kind()) {
    case TNativeKind::Int:
        V.I = *static_cast<const Int64*>(Native);
        // For a Float store BindValue writes V.D, so an integer given to such a column has to be
        // put there as well.
        if (Column.Store == TStore::Float) V.D = static_cast<Double>(V.I);
        break;
    case TNativeKind::Float:
        V.D = *static_cast<const Double*>(Native);
        break;
    case TNativeKind::Curr:
        V.D = static_cast<Double>(static_cast<const Currency*>(Native)->Value) / 10000.0;
        break;
    case TNativeKind::Bool:
        V.I = *static_cast<const Boolean*>(Native) ? 1 : 0;
        break;
    case TNativeKind::DateTime:
        V.D = *static_cast<const Double*>(Native);
        break;
    case TNativeKind::Str:
        V.SetStr() = *static_cast<const String*>(Native);
        break;
    case TNativeKind::Bytes:
        V.Y = *static_cast<const TBytes*>(Native);
        break;
    case TNativeKind::None:
        V.Null = true;
        break;
    }
}

// Converts by the column's store, giving a fresh value that is null for a null or empty variant.
// Changed is not set here, so a caller that wants the value written has to mark it.
void VariantToValue(const TColumn& Column, const Variant& Var, TValue& V) {
    V = TValue();
    if (VarIsNull(Var) || VarIsEmpty(Var)) return;
    V.Null = false;
    try {
        switch (Column.Store) {
        case TStore::Int:
            V.I = Var.AsInt64();
            break;
        case TStore::Bool:
            V.I = Var.AsBoolean() ? 1 : 0;
            break;
        case TStore::Float:
            V.D = Var.AsDouble();
            break;
        case TStore::Date:
        case TStore::Time:
        case TStore::DateTime:
            if (VarType(Var) == varUString || VarType(Var) == varString) {
                std::string t = StringToUtf8(Var.AsString());
                // ISO text is tried first because it reads the same everywhere. Only if that fails
                // does the variant's own conversion get the text, and its failure ends in the
                // catch below.
                if (!ParseDateText(t, V.D)) V.D = Var.AsDateTime();
            } else {
                V.D = Var.AsDateTime();
            }
            break;
        case TStore::Text:
            V.SetStr() = Var.AsString();
            break;
        case TStore::Memo: {
            std::string u = StringToUtf8(Var.AsString());
            V.Y.assign(u.begin(), u.end());
            break;
        }
        case TStore::Blob: {
            std::string u = StringToUtf8(Var.AsString());
            V.Y.assign(u.begin(), u.end());
            break;
        }
        }
    } catch (const EDBEngineError&) {
        throw;
    } catch (const Exception& e) {
        RaiseEngine(DBIERR_TYPEMISMATCH, u"'" + Var.AsString() + u"' is not a valid value for field '" +
                                             Column.Name + u"': " + e.Message());
    }
}

// Memos and blobs are given as text by reading their bytes as UTF-8, the reverse of
// VariantToValue. For bytes that are not UTF-8 text the variant is no faithful copy; GetNative
// gives them unchanged.
Variant ValueToVariant(const TColumn& Column, const TValue& V) {
    if (V.Null) return Variant::Null();
    switch (Column.Store) {
    case TStore::Int: return Variant(V.I);
    case TStore::Bool: return Variant(V.I != 0);
    case TStore::Float: return Variant(V.D);
    case TStore::Date: case TStore::Time: case TStore::DateTime: return VarFromDateTime(V.D);
    case TStore::Text: return Variant(V.Str());
    default: return Variant(Utf8ToString(std::string_view(reinterpret_cast<const char*>(V.Y.data()), V.Y.size())));
    }
}

// ---------------------------------------------------------------- blobs

namespace {

// Streams a blob out of the file in pieces through SQLite's incremental
// blob reader; false when the row has no such value (the caller falls back
// to a plain select).
Boolean ReadBlobIncremental(hDBIDb Db, const String& Schema, const String& Table, const String& Column, Int64 RowId,
                            TBytes& Out) {
    sqlite3_blob* blob = nullptr;
    std::string schema = StringToUtf8(Schema), table = StringToUtf8(Table), column = StringToUtf8(Column);
    if (sqlite3_blob_open(C(Db), schema.c_str(), table.c_str(), column.c_str(), RowId, 0, &blob) != SQLITE_OK) {
        if (blob) sqlite3_blob_close(blob);
        return false;
    }
    int n = sqlite3_blob_bytes(blob);
    Out.resize(static_cast<size_t>(n));
    constexpr int Piece = 64 * 1024;
    // A value of 150000 bytes is read as 65536, 65536 and 18928. The buffer already has its full
    // size, so each piece goes straight to its place.
    for (int at = 0; at < n; at += Piece) {
        int len = std::min(Piece, n - at);
        int rc = sqlite3_blob_read(blob, Out.data() + at, len, at);
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(blob);
            Raise(Db, rc, u"Reading the value of field " + Column);
        }
    }
    sqlite3_blob_close(blob);
    return true;
}

} // namespace

// ---------------------------------------------------------------- cursors

TBookmark TCursor::Bookmark(const TRecord& R) const {
    TBookmark b(8);
    std::memcpy(b.data(), &R.RowId, 8);
    return b;
}

// Orders bookmarks by rowid, which need not be the order in which a sorted cursor shows the rows.
// Anything not 8 bytes long, such as an empty bookmark, is not comparable. The bytes are copied
// out because they need not be aligned for an Int64.
Integer TCursor::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
    if (A.size() != 8 || B.size() != 8) return CMPNotComparable;
    Int64 a, b;
    std::memcpy(&a, A.data(), 8);
    std::memcpy(&b, B.data(), 8);
    return a < b ? CMPLess : a > b ? CMPGtr : CMPEql;
}

// Keeps one prepared statement for each SQL text of this cursor and hands it out reset, without
// bindings. The map holds pointers, so references stay valid as it grows. Asking for the same text
// again gives the same statement and ends its read, so two reads with one text cannot overlap.
TStmt& TCursor::Cached(const std::string& Sql) {
    auto it = FCache.find(Sql);
    if (it == FCache.end()) it = FCache.emplace(Sql, std::make_unique<TStmt>(Db, Sql)).first;
    it->second->Reset();
    return *it->second;
}

// Lists the columns a row read needs, the rowid first. Lazy columns are left out, so moving
// through the rows does not load them. ReadSelected relies on this exact order and has to skip the
// same columns.
std::string TCursor::SelectList() const {
    std::string s = "rowid";
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TColumn& c = Columns[i];
        if (c.Ident.empty() || Lazy(i)) continue;
        s += ", " + c.Ident;
    }
    return s;
}

void TCursor::ReadSelected(const TStmt& S, TRecord& R) const {
    R.RowId = S.ColumnInt(0);
    // Counts only the columns that SelectList named. With A, a lazy B and C the list is rowid, A,
    // C: A is read from 1 and C from 2, although C is the third column. R.V needs a place for
    // every column beforehand.
    int col = 1;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TColumn& c = Columns[i];
        if (c.Ident.empty()) continue;
        if (Lazy(i)) {
            // Marked as not loaded, and as not null because that is not known yet. LoadBlob
            // settles both when the value is asked for.
            R.V[i] = TValue();
            R.V[i].Null = false;
            R.V[i].Loaded = false;
            continue;
        }
        ReadValue(S, col++, c, R.V[i]);
    }
}

Boolean TCursor::ReadRow(TRecord& R) {
    // A cursor without a base table has no row to read again, so the record stands as it is.
    if (Base.empty()) return true;
    TStmt& s = Cached("SELECT " + SelectList() + " FROM " + Base + " WHERE rowid = ?");
    s.BindInt(1, R.RowId);
    // False means that the row is no longer there. The record keeps its old values, as nothing has
    // been copied yet.
    if (!s.Step()) return false;
    if (R.V.size() != Columns.size()) R.V.resize(Columns.size());
    ReadSelected(s, R);
    // Ends the read at once, so that it does not hold the file's snapshot until the next use of
    // the statement.
    s.Reset();
    return true;
}

void TCursor::LoadBlob(TRecord& R, Integer Col) {
    TValue& v = R.V[static_cast<size_t>(Col)];
    // Returns early both for a value fetched before and for one the user has just set, so an edit
    // is not overwritten.
    if (v.Loaded) return;
    const TColumn& c = Columns[static_cast<size_t>(Col)];
    TBytes bytes;
    Boolean done = false;
    // Needs the real table and column names, which an expression does not have. When the piecewise
    // reader cannot open the value, the select below reads it whole; that also covers a null,
    // which the reader does not open.
    if (!Schema.empty() && !c.Origin.empty()) done = ReadBlobIncremental(Db, Schema, Table, c.Origin, R.RowId, bytes);
    if (!done) {
        TStmt& s = Cached("SELECT " + c.Ident + " FROM " + Base + " WHERE rowid = ?");
        s.BindInt(1, R.RowId);
        if (!s.Step()) RaiseEngine(DBIERR_RECDELETED, String());
        ReadValue(s, 0, c, v);
        s.Reset();
        return;
    }
    v.Loaded = true;
    v.Changed = false;
    // An empty or null value reads as no value.
    TStmt& n = Cached("SELECT " + c.Ident + " IS NULL FROM " + Base + " WHERE rowid = ?");
    n.BindInt(1, R.RowId);
    v.Null = n.Step() && n.ColumnInt(0) != 0;
    n.Reset();
    v.Y = std::move(bytes);
}

// One statement is atomic by itself, inside a transaction or not: a write
// of one record needs no savepoint around it.
void TCursor::Insert(TRecord& R) {
    if (!Live || Base.empty()) RaiseEngine(DBIERR_TABLEREADONLY, String());
    const size_t n = Columns.size();
    // Records appended one after the other give the same columns: the
    // statement of the last one serves again while the columns given match
    // the ones it writes.
    Boolean same = FInsert && FInsertMask.size() == n;
    // Compares what the last statement writes with what this record has changed. Without this, a
    // long run of inserts would build the SQL text again for every record.
    for (size_t i = 0; same && i < n; ++i)
        same = FInsertMask[i] == (!Columns[i].Ident.empty() && R.V[i].Changed ? 1 : 0);
    if (!same) {
        FMask.assign(n, 0);
        FUsed.clear();
        std::string cols, marks;
        for (size_t i = 0; i < n; ++i) {
            if (Columns[i].Ident.empty() || !R.V[i].Changed) continue;
            // For the columns ID, Name and City with the last two set, the mask becomes 0, 1, 1,
            // FUsed holds 1 and 2, and the text names Name and City with two marks.
            FMask[i] = 1;
            FUsed.push_back(i);
            if (!cols.empty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += Columns[i].Ident;
            marks += "?";
        }
        std::string sql = FUsed.empty() ? "INSERT INTO " + Base + " DEFAULT VALUES"
                                        : "INSERT INTO " + Base + " (" + cols + ") VALUES (" + marks + ")";
        // FInsert points into the cache and is used again without going through Cached. FUsed,
        // FInsertMask and FInsertAll describe this same statement, so code that changes one has to
        // change the others.
        FInsert = &Cached(sql);
        FInsertMask = FMask;
        FInsertAll = true;
        // Tells whether the record already holds everything the new row will hold. A column left
        // out may get a default from the file; one that is the rowid does not count, as its value
        // is known after the insert.
        for (size_t i = 0; i < n; ++i)
            if (!FMask[i] && !Columns[i].Ident.empty() && !Columns[i].RowIdAlias) FInsertAll = false;
    }
    // Outside a transaction the write commits by itself, so open reads are ended first. Inside one
    // they are left running.
    if (!InTransaction(Db)) ReleaseReads(Db);
    TStmt& s = *FInsert;
    int k = 1;
    // The values go in the order of FUsed, which is the order of the marks in the SQL. Every mark
    // is bound anew, so nothing remains from the record before.
    for (size_t i : FUsed) BindValue(s, k++, Columns[i], R.V[i]);
    s.Exec();
    ++Db->Generation;
    // Read before any other statement can insert on this connection, such as one started by
    // Changed.
    R.RowId = LastInsertRowId(Db);
    if (FInsertAll) {
        // Every value was given: the row is what was written, the rowid aside.
        for (size_t i = 0; i < n; ++i) {
            TValue& v = R.V[i];
            // The column that is the rowid was not given, so its value is the number SQLite has
            // just assigned.
            if (Columns[i].RowIdAlias && !v.Changed) {
                v = TValue();
                v.Null = false;
                v.I = R.RowId;
            }
            v.Changed = false;
        }
    } else {
        ReadRow(R); // defaults the file filled in
    }
    Changed();
}

// Writes only the changed columns, so a change made meanwhile to other columns of the row is kept.
// The row is found by the rowid it was read with, not by its key.
void TCursor::Modify(TRecord& R) {
    if (!Live || Base.empty()) RaiseEngine(DBIERR_TABLEREADONLY, String());
    std::string sets;
    std::vector<size_t> used;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TColumn& c = Columns[i];
        if (c.Ident.empty() || !R.V[i].Changed) continue;
        if (!sets.empty()) sets += ", ";
        sets += c.Ident + " = ?";
        used.push_back(i);
    }
    // Nothing changed means nothing to write: no read is ended and Changed is not called.
    if (used.empty()) return;
    if (!InTransaction(Db)) ReleaseReads(Db);
    TStmt& s = Cached("UPDATE " + Base + " SET " + sets + " WHERE rowid = ?");
    int k = 1;
    for (size_t i : used) BindValue(s, k++, Columns[i], R.V[i]);
    // After the loop k is the number after the last column: with two columns bound as 1 and 2, the
    // rowid is parameter 3.
    s.BindInt(k, R.RowId);
    Integer n = s.Exec();
    ++Db->Generation;
    // SQLite counts a row as changed even when the new values equal the old ones, so 0 means that
    // the row has gone. The Changed marks are cleared only after this test, so a failed write
    // leaves them set and the edit is not lost.
    if (n == 0) RaiseEngine(DBIERR_RECDELETED, String());
    for (TValue& v : R.V) v.Changed = false;
    // Setting the column that is the rowid moves the row to a new number. The record has to
    // follow, or the next read, write or bookmark would look for the old one.
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].RowIdAlias && !R.V[i].Null) R.RowId = R.V[i].I;
    Changed();
}

void TCursor::Delete(const TRecord& R) {
    if (!Live || Base.empty()) RaiseEngine(DBIERR_TABLEREADONLY, String());
    if (!InTransaction(Db)) ReleaseReads(Db);
    TStmt& s = Cached("DELETE FROM " + Base + " WHERE rowid = ?");
    s.BindInt(1, R.RowId);
    Integer n = s.Exec();
    ++Db->Generation;
    // As in Modify, no row counted means that someone else has deleted it. The caller gets an
    // error and Changed is not called. The record itself is left untouched.
    if (n == 0) RaiseEngine(DBIERR_RECDELETED, String());
    Changed();
}

} // namespace dbi
} // namespace velmora
