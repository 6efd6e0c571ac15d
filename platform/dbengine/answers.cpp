// Answer tables: the batch move that copies a cursor's records into a new
// table, and keeping a query's answer as a table. A copy is written whole to
// a table of its own and put in the target's place in one savepoint, so a
// move that fails half way leaves the old table as it was. Also the
// engine's configuration list of an alias.
#include "platform/dbengine/engine_internal.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <filesystem>

namespace velmora {

namespace {

namespace fs = std::filesystem;

// The public handle is a dbi::TCursor pointer in disguise. The cast checks nothing, so callers
// test for null first.
dbi::TCursor* CursorOf(hDBICur H) { return reinterpret_cast<dbi::TCursor*>(H); }

// Number of the record at which the next moves are to fail, counted from 1. Zero or less switches
// the fault off. It is shared by the whole process and stays set until changed.
Integer FailMoveAt = 0;

// The functions here report by code and let no engine exception through. An engine error keeps its
// own code; anything else, such as a file system error, becomes DBIERR_IOERROR.
DBIResult CodeOf(const std::exception& E) {
    if (auto* e = dynamic_cast<const EDBEngineError*>(&E)) return e->GetErrorCode();
    return DBIERR_IOERROR;
}

// Whether Path lies inside Folder (both made absolute and normal).
Boolean Inside(const fs::path& Path, const fs::path& Folder) {
    // The paths are compared component by component, not as text. As text "/data/app2/x.db" would
    // start with "/data/app"; as components "app2" and "app" differ and the answer is false.
    const fs::path p = fs::absolute(Path).lexically_normal(), f = fs::absolute(Folder).lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue; // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    // Something must be left over after the folder's components, so the folder itself does not
    // count as lying inside.
    return pi != p.end();
}

// A single separator of either kind makes the name a path; "orders.db" without one is still
// treated as a table name.
Boolean IsPath(const String& Name) { return Name.find(u'/') != String::npos || Name.find(u'\\') != String::npos; }

// The target of a move: its schema (attached for a table file named by
// path on a file database) and plain table name.
struct TTarget {
    hDBIDb Db = nullptr;
    std::string Schema;   // quoted
    std::string Table;    // quoted
    String Plain;
    // Filled only once the attach has succeeded, so a failed attach is not followed by a detach.
    String Detach;        // a schema attached for this move only
    ~TTarget() {
        if (!Detach.empty()) {
            // The destructor may run while another exception is on its way, and a second one
            // leaving it would end the program. A failing detach is therefore swallowed.
            try {
                dbi::Exec(Db, "DETACH DATABASE " + dbi::QuoteIdent(Detach));
            } catch (...) {
            }
        }
    }
};

// Turns a table name into a quoted schema and table, in one of three ways: a path on a folder
// database, a path on a file database, or a plain name. T may hold an attached schema afterwards
// and must outlive the statements that use it.
DBIResult ResolveTarget(hDBIDb Db, const String& TableName, const String& AllowedFolder, TTarget& T) {
    T.Db = Db;
    if (TableName.empty()) return DBIERR_INVALIDTABLENAME;
    String name = TableName;
    for (Char& c : name)
        if (c == u'\\') c = u'/';
    if (IsPath(name)) {
        fs::path p(StringToUtf8(name));
        // The extension is added before the folder test so that the test sees the final file name:
        // "out/result" becomes "out/result.db", with "result" as its stem.
        if (!p.has_extension()) p += ".db";
        if (!AllowedFolder.empty() && !Inside(p, fs::path(StringToUtf8(AllowedFolder)))) return DBIERR_INVALIDTABLENAME;
        // A missing folder is reported as a bad table name; no folder is created.
        if (!fs::is_directory(fs::absolute(p).parent_path())) return DBIERR_INVALIDTABLENAME;
        String stem = S(p.stem().string());
        if (stem.empty()) return DBIERR_INVALIDTABLENAME;
        // A folder database maps files to schemas itself, so the full path is split by its own
        // rules and nothing has to be detached later.
        if (Db->Folder) {
            std::string ref = dbi::TableRef(Db, S(fs::absolute(p).string()), false);
            String schema, table;
            dbi::SplitTableName(Db, S(fs::absolute(p).string()), schema, table);
            T.Schema = dbi::QuoteIdent(schema);
            T.Table = dbi::QuoteIdent(table);
            T.Plain = table;
            (void)ref;
            return DBIERR_NONE;
        }
        // The attached file gets one fixed schema name, and the table inside is named after the
        // file. The attachment lasts until the TTarget is destroyed.
        String schema = u"velmora_answer";
        dbi::TStmt att(Db, "ATTACH DATABASE ? AS " + dbi::QuoteIdent(schema));
        att.BindText(1, S(fs::absolute(p).string()));
        att.Exec();
        T.Detach = schema;
        T.Schema = dbi::QuoteIdent(schema);
        T.Table = dbi::QuoteIdent(stem);
        T.Plain = stem;
        return DBIERR_NONE;
    }
    // On a folder database a plain name also stands for a place on disk, so it is joined to the
    // database folder and held to the same limit as a path.
    if (!AllowedFolder.empty() && Db->Folder &&
        !Inside(fs::path(StringToUtf8(Db->FileName)) / StringToUtf8(name), fs::path(StringToUtf8(AllowedFolder))))
        return DBIERR_INVALIDTABLENAME;
    dbi::TableRef(Db, name, false);
    String schema, table;
    dbi::SplitTableName(Db, name, schema, table);
    T.Schema = dbi::QuoteIdent(schema);
    T.Table = dbi::QuoteIdent(table);
    T.Plain = table;
    return DBIERR_NONE;
}

} // namespace

void DbiSetBatchMoveFault(Integer FailAtRecord) { FailMoveAt = FailAtRecord; }

DBIResult DbiSetToBegin(hDBICur Cursor) {
    if (!Cursor) return DBIERR_INVALIDHNDL;
    try {
        CursorOf(Cursor)->SetToBegin();
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

DBIResult DbiBatchMove(hDBICur Source, hDBIDb Db, const String& TableName, const String& /*DriverType*/,
                       eBATMode Mode, Boolean /*AbortOnFirstProblem*/, Boolean /*AbortOnKeyViol*/,
                       Boolean /*Transliterate*/, const String& AllowedFolder, Integer& Moved) {
    // Set before any check, so a caller reads 0 after every failure. It gets the real count only
    // when the savepoint has completed.
    Moved = 0;
    if (!Source || !Db) return DBIERR_INVALIDHNDL;
    if (Mode != batCOPY) return DBIERR_NOTSUPPORTED;
    dbi::TCursor* src = CursorOf(Source);
    try {
        // The records first, through the cursor's filters: the source may
        // read the very table the copy replaces.
        std::vector<dbi::TRecord> rows;
        src->SetToBegin();
        for (;;) {
            dbi::TRecord r;
            r.V.assign(src->Columns.size(), dbi::TValue());
            // Any result other than grOK ends the reading, not just the end of the table.
            if (src->GetNext(r) != grOK) break;
            if (!src->Accepts(r)) continue;
            // Large values are fetched only on demand. They must be in memory now, because the
            // source table may be gone by the time the rows are inserted.
            for (size_t c = 0; c < src->Columns.size(); ++c)
                if (!r.V[c].Loaded) src->LoadBlob(r, static_cast<Integer>(c));
            rows.push_back(std::move(r));
        }
        // Reading has run the cursor to its end; this puts it back at the start before the target
        // is touched.
        src->SetToBegin();
        TTarget t;
        DBIResult rc = ResolveTarget(Db, TableName, AllowedFolder, t);
        if (rc != DBIERR_NONE) return rc;
        // The copy is built under a working name in the target's own schema, so "Orders" is first
        // written as "velmora_new_Orders" and a rename is enough to put it in place.
        const std::string fresh = t.Schema + "." + dbi::QuoteIdent("velmora_new_" + StringToUtf8(t.Plain));
        std::string cols, marks;
        for (const dbi::TColumn& c : src->Columns) {
            if (!cols.empty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += dbi::QuoteIdent(c.Name) + " " + dbi::DeclOf(c.Type, c.Size);
            marks += "?";
        }
        Integer moved = 0;
        dbi::InSavepoint(Db, [&] {
            // Clears away a table of that working name should one exist, as the create would fail
            // on it.
            dbi::Exec(Db, "DROP TABLE IF EXISTS " + fresh);
            dbi::Exec(Db, "CREATE TABLE " + fresh + " (" + cols + ")");
            dbi::TStmt ins(Db, "INSERT INTO " + fresh + " VALUES (" + marks + ")");
            for (const dbi::TRecord& r : rows) {
                // The test looks at the record about to be written: with a fault at 3, two rows
                // are inserted and the third raises, which rolls the savepoint back.
                if (FailMoveAt > 0 && moved + 1 == FailMoveAt)
                    dbi::RaiseEngine(DBIERR_IOERROR, u"The batch move failed (a fault set for tests).");
                ins.Reset();
                // Columns count from 0 and statement parameters from 1, hence the shift.
                for (size_t c = 0; c < src->Columns.size(); ++c)
                    dbi::BindValue(ins, static_cast<int>(c + 1), src->Columns[c], r.V[c]);
                ins.Exec();
                ++moved;
            }
            // The old table goes only after every row of the new one is written. The rename has to
            // follow, since the name is taken until then.
            dbi::Exec(Db, "DROP TABLE IF EXISTS " + t.Schema + "." + t.Table);
            dbi::Exec(Db, "ALTER TABLE " + fresh + " RENAME TO " + t.Table);
        });
        Moved = moved;
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

// Keeps an answer by copying the cursor's records within its own database, limited to that
// database's folder. The source cursor is read from its start and left there.
DBIResult DbiMakePermanent(hDBICur Cursor, const String& TableName, Boolean Overwrite) {
    if (!Cursor) return DBIERR_INVALIDHNDL;
    dbi::TCursor* cur = CursorOf(Cursor);
    // Only a table of the cursor's own database: a path must lie in its folder.
    const String folder = cur->Db->Folder ? cur->Db->FileName
                                          : S(fs::absolute(fs::path(StringToUtf8(cur->Db->FileName))).parent_path().string());
    try {
        if (!Overwrite && !IsPath(TableName) && dbi::TableExists(cur->Db, TableName)) return DBIERR_TABLEEXISTS;
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    Integer moved = 0;
    return DbiBatchMove(Cursor, cur->Db, TableName, u"", batCOPY, true, true, true, folder, moved);
}

// Tests the handle and does nothing else.
DBIResult DbiSaveChanges(hDBICur Cursor) { return Cursor ? DBIERR_NONE : DBIERR_INVALIDHNDL; }

DBIResult DbiOpenCfgInfoList(const String& CfgPath, TStrings* Entries) {
    if (!Entries) return DBIERR_INVALIDPARAM;
    // Emptied before the path is examined, so a malformed path leaves no entries from an earlier
    // call.
    Entries->Clear();
    // "\Databases\<alias>\db info"
    const String prefix = u"\\DATABASES\\", suffix = u"\\DB INFO";
    const String up = UpperCase(CfgPath);
    // The length test keeps prefix and suffix from sharing characters and demands at least one
    // character between them. The comparison uses the upper-case copy, so the case of the path
    // does not matter.
    if (!StartsStr(prefix, up) || up.size() <= prefix.size() + suffix.size() ||
        up.compare(up.size() - suffix.size(), suffix.size(), suffix) != 0)
        return DBIERR_INVALIDPARAM;
    // Cut from the original text so the alias keeps its case. With 11 characters before and 8
    // after, "\Databases\Sales\DB Info" has 24 and leaves the 5 of "Sales".
    const String alias = CfgPath.substr(prefix.size(), CfgPath.size() - prefix.size() - suffix.size());
    try {
        if (alias.empty() || !Session()->ReadAlias(alias, Entries)) return DBIERR_UNKNOWNALIAS;
    } catch (const std::exception& e) {
        return CodeOf(e);
    }
    return DBIERR_NONE;
}

} // namespace velmora
