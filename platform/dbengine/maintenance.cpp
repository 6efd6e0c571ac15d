// Table maintenance: cursor properties, the validity checks kept in a side
// table of the table's file, restructuring (checks, and a rebuild that
// gives back the room of deleted rows) and packing the dBASE kind, whose
// deleted rows stay in the table, flagged, until it is packed.
#include "platform/dbengine/engine_internal.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"

namespace velmora {

namespace {

// Carries out maintenance calls on SQLite tables and answers each with a DBI result code. The
// calls that run SQL first pass the table name through Locate, which yields a quoted schema to
// splice into statements and a plain table name to bind or quote. Exceptions stop at these calls:
// CodeOf turns them into codes. Picture checks live as rows of a side table, keyed by table name
// and field number. Both packing paths refuse an open transaction, then release reads, and only
// then rebuild the file with VACUUM.
dbi::TCursor* CursorOf(hDBICur H) { return reinterpret_cast<dbi::TCursor*>(H); }

// An engine error keeps its own code; every other standard exception is reported as
// DBIERR_IOERROR.
DBIResult CodeOf(const std::exception& E) {
    if (auto* e = dynamic_cast<const EDBEngineError*>(&E)) return e->GetErrorCode();
    return DBIERR_IOERROR;
}

// Spliced unquoted into the SQL below, so it has to stay a plain identifier.
constexpr const char* VchkTable = "velmora_vchk";

// The schema (quoted) and plain name of an existing table.
void Locate(hDBIDb Db, const String& TableName, std::string& Schema, String& Table, String* Plain = nullptr) {
    dbi::TableRef(Db, TableName, true);
    String schema;
    dbi::SplitTableName(Db, TableName, schema, Table);
    Schema = dbi::QuoteIdent(schema);
    if (Plain) *Plain = schema;
}

// Each SQLite schema has its own sqlite_master, so this looks only in the file that holds the
// table.
Boolean HasVchkTable(hDBIDb Db, const std::string& Schema) {
    dbi::TStmt s(Db, "SELECT 1 FROM " + Schema + ".sqlite_master WHERE type = 'table' AND name = ?");
    s.BindUtf8(1, VchkTable);
    return s.Step();
}

} // namespace

DBIResult DbiGetCursorProps(hDBICur Cursor, CURProps& Props) {
    // Reset before the handle is tested, so a failed call leaves default properties, not those of
    // an earlier cursor.
    Props = CURProps();
    if (!Cursor) return DBIERR_INVALIDHNDL;
    dbi::TCursor* c = CursorOf(Cursor);
    Props.szName = c->Table;
    Props.szTableType = u"SQLITE";
    Props.iFields = static_cast<Word>(c->Columns.size());
    Props.bProtected = false;
    return DBIERR_NONE;
}

DBIResult DbiOpenVchkList(hDBIDb Db, const String& TableName, const String& /*DriverType*/,
                          std::vector<VCHKDesc>& Checks) {
    Checks.clear();
    if (!Db) return DBIERR_INVALIDHNDL;
    try {
        std::string schema;
        String table;
        Locate(Db, TableName, schema, table);
        // A file without the side table has no checks: that is success with an empty list, where
        // the SELECT below would fail.
        if (!HasVchkTable(Db, schema)) return DBIERR_NONE;
        // SQLite ignores case in table names, hence NOCASE: checks stored for "Orders" are found
        // when "ORDERS" is asked for.
        dbi::TStmt s(Db, "SELECT fieldno, picture FROM " + schema + "." + VchkTable +
                             " WHERE tbl = ? COLLATE NOCASE ORDER BY fieldno");
        s.BindText(1, table);
        while (s.Step()) Checks.push_back(VCHKDesc{static_cast<Word>(s.ColumnInt(0)), s.ColumnText(1)});
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

// Two independent steps: storing checks, then packing. The checks are finished before the pack is
// tried, so they stay stored when the pack is refused with DBIERR_ACTIVETRAN.
DBIResult DbiDoRestructure(hDBIDb Db, const CRTblDesc& Desc) {
    if (!Db) return DBIERR_INVALIDHNDL;
    try {
        std::string schema;
        String table, plain;
        Locate(Db, Desc.szTblName, schema, table, &plain);
        if (Desc.bSetVchks) {
            Integer fields = 0;
            {
                dbi::TStmt n(Db, "SELECT count(*) FROM pragma_table_info(?, ?)");
                n.BindText(1, table);
                n.BindText(2, plain);
                if (n.Step()) fields = static_cast<Integer>(n.ColumnInt(0));
            }
            // Field numbers count from 1: a table of 3 fields takes 1 to 3, and 0 or 4 is refused.
            // All are tested before the savepoint, so one bad number means nothing is written.
            for (const VCHKDesc& v : Desc.Vchks)
                if (v.iFldNum == 0 || v.iFldNum > fields) return DBIERR_NOSUCHFIELD;
            dbi::InSavepoint(Db, [&] {
                dbi::Exec(Db, "CREATE TABLE IF NOT EXISTS " + schema + "." + VchkTable +
                                  " (tbl TEXT NOT NULL, fieldno INTEGER NOT NULL, picture TEXT NOT NULL, "
                                  "PRIMARY KEY (tbl, fieldno))");
                for (const VCHKDesc& v : Desc.Vchks) {
                    // Delete, then insert, replaces a check. The primary key compares tbl with
                    // case, so without this NOCASE delete a row stored under another spelling of
                    // the name would stay beside the new one.
                    dbi::TStmt del(Db, "DELETE FROM " + schema + "." + VchkTable +
                                           " WHERE tbl = ? COLLATE NOCASE AND fieldno = ?");
                    del.BindText(1, table);
                    del.BindInt(2, v.iFldNum);
                    del.Exec();
                    // An empty picture removes the field's check. Fields that Vchks does not name
                    // keep theirs.
                    if (v.szPict.empty()) continue;
                    dbi::TStmt ins(Db, "INSERT INTO " + schema + "." + VchkTable + " VALUES (?, ?, ?)");
                    ins.BindText(1, table);
                    ins.BindInt(2, v.iFldNum);
                    ins.BindText(3, v.szPict);
                    ins.Exec();
                }
            });
        }
        if (Desc.bPack) {
            // SQLite refuses VACUUM inside a transaction, so this is answered before any
            // rebuilding starts.
            if (dbi::InTransaction(Db)) return DBIERR_ACTIVETRAN;
            // VACUUM also fails while other statements on the connection are still running.
            dbi::ReleaseReads(Db);
            dbi::Exec(Db, "REINDEX " + schema + "." + dbi::QuoteIdent(table));
            // VACUUM works on a whole schema, so every table in that file is rebuilt, not just
            // this one.
            dbi::ExecChange(Db, "VACUUM " + schema);
        }
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

DBIResult DbiPackTable(hDBIDb Db, const String& TableName, const String& DriverType, Boolean RegenIdxs) {
    if (!Db) return DBIERR_INVALIDHNDL;
    if (UpperCase(DriverType) != u"DBASE") return DBIERR_NOTSUPPORTED;
    try {
        std::string schema;
        String table, plain;
        Locate(Db, TableName, schema, table, &plain);
        // Tested before the DELETE, so a refused pack has not removed any flagged row.
        if (dbi::InTransaction(Db)) return DBIERR_ACTIVETRAN;
        Boolean flagged = false;
        {
            // A table without the flag column has no rows to remove, but it still goes through the
            // rebuild below.
            dbi::TStmt s(Db, "SELECT 1 FROM pragma_table_info(?, ?) WHERE name = ? COLLATE NOCASE");
            s.BindText(1, table);
            s.BindText(2, plain);
            s.BindText(3, DbaseDeletedColumn);
            flagged = s.Step();
        }
        const std::string ref = schema + "." + dbi::QuoteIdent(table);
        if (flagged)
            dbi::InSavepoint(Db, [&] {
                // Rows flagged 1 go; rows with 0 or NULL stay, as coalesce counts NULL as 0.
                dbi::Exec(Db, "DELETE FROM " + ref + " WHERE coalesce(" + dbi::QuoteIdent(String(DbaseDeletedColumn)) +
                                  ", 0) <> 0");
            });
        // The savepoint has ended by now, which VACUUM needs as much as it needs the reads
        // released.
        dbi::ReleaseReads(Db);
        if (RegenIdxs) dbi::Exec(Db, "REINDEX " + ref);
        dbi::ExecChange(Db, "VACUUM " + schema);
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

} // namespace velmora
