// Statements through the engine's calls: allocated for a language,
// prepared from a text, run into a read-only cursor over the answer; their
// properties are recorded for the caller.
#include "platform/dbengine/engine_internal.h"

#include <map>

namespace velmora {

// Runs one SQL statement through plain calls that return codes. DbiQAlloc makes the object,
// DbiQPrepare compiles the text, DbiQExec runs it and DbiQFree deletes the object. A query's
// cursor takes over the prepared statement, and the caller ends it with DbiCloseCursor.
struct TDbiStmtObj {
    hDBIDb Db = nullptr;
    DBIQryLang Lang = qrylangSQL;
    std::map<Cardinal, NativeInt> Props;
    std::unique_ptr<dbi::TStmt> Stmt;
};

namespace {
// Exceptions from preparing and running become codes here; one that is no engine error counts as
// DBIERR_IOERROR.
DBIResult CodeOf(const std::exception& E) {
    if (auto* e = dynamic_cast<const EDBEngineError*>(&E)) return e->GetErrorCode();
    return DBIERR_IOERROR;
}
} // namespace

DBIResult DbiQAlloc(hDBIDb Db, DBIQryLang Lang, hDBIStmt& Stmt) {
    Stmt = nullptr;
    if (!Db) return DBIERR_INVALIDHNDL;
    Stmt = new TDbiStmtObj;
    Stmt->Db = Db;
    Stmt->Lang = Lang;
    return DBIERR_NONE;
}

// Values are stored for DbiGetProp; no call here acts on them.
DBIResult DbiSetProp(hDBIStmt Stmt, Cardinal Prop, NativeInt Value) {
    if (!Stmt) return DBIERR_INVALIDHNDL;
    Stmt->Props[Prop] = Value;
    return DBIERR_NONE;
}

DBIResult DbiGetProp(hDBIStmt Stmt, Cardinal Prop, NativeInt& Value) {
    Value = 0;
    if (!Stmt) return DBIERR_INVALIDHNDL;
    auto it = Stmt->Props.find(Prop);
    if (it == Stmt->Props.end()) return DBIERR_INVALIDPARAM;
    Value = it->second;
    return DBIERR_NONE;
}

DBIResult DbiQPrepare(hDBIStmt Stmt, const std::string& Query) {
    if (!Stmt) return DBIERR_INVALIDHNDL;
    if (Stmt->Lang != qrylangSQL) return DBIERR_NOTSUPPORTED;
    try {
        Stmt->Stmt = std::make_unique<dbi::TStmt>(Stmt->Db, Query);
    } catch (const std::exception& e) {
        // A failed prepare also drops the statement prepared before.
        Stmt->Stmt.reset();
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

DBIResult DbiQExec(hDBIStmt Stmt, hDBICur& Cursor) {
    Cursor = nullptr;
    if (!Stmt) return DBIERR_INVALIDHNDL;
    if (!Stmt->Stmt) return DBIERR_INVALIDPARAM;
    try {
        // INSERT ... RETURNING has columns but writes, so it runs here too and yields no cursor.
        // Cursor is null although the code is DBIERR_NONE, so callers must test it.
        if (Stmt->Stmt->ColumnCount() == 0 || !Stmt->Stmt->IsReadOnly()) {
            dbi::InSavepoint(Stmt->Db, [&] { Stmt->Stmt->Exec(); });
            Stmt->Stmt->Reset();
            return DBIERR_NONE;
        }
        dbi::TStmt* raw = Stmt->Stmt.get();
        // The move leaves Stmt->Stmt null, so running the query again needs a new prepare. raw
        // stays valid because cur owns the statement.
        auto cur = std::make_unique<dbi::TQueryCursor>(Stmt->Db, std::move(Stmt->Stmt), -1, false);
        dbi::DescribeAnswer(*cur, *raw, -1, false);
        Cursor = reinterpret_cast<hDBICur>(cur.release());
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

DBIResult DbiQFree(hDBIStmt& Stmt) {
    if (!Stmt) return DBIERR_INVALIDHNDL;
    delete Stmt;
    Stmt = nullptr;
    return DBIERR_NONE;
}

DBIResult DbiCloseCursor(hDBICur& Cursor) {
    if (!Cursor) return DBIERR_INVALIDHNDL;
    delete reinterpret_cast<dbi::TCursor*>(Cursor);
    Cursor = nullptr;
    return DBIERR_NONE;
}

} // namespace velmora
