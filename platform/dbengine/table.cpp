// TTable: a SQLite table in the order of one of its indexes, with keys,
// ranges and a master link that the engine's cursor turns into conditions.
#include "platform/dbengine/engine_internal.h"

#include "platform/data/datalink.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <algorithm>

namespace velmora {

namespace {
// Opens one table through an engine cursor and steers it by index order, key, range and master
// link. ApplyOrder resolves the chosen index into FOrder, and keys, range bounds and master
// conditions are laid out by FOrder, so the order has to be settled before them. Key values are
// entered into buffers while the state is dsSetKey, and ToKey turns a buffer into the key the
// cursor seeks or is bounded by. New orders and conditions are handed to the cursor through
// Reconfigure. Other methods build SQL that creates, indexes, renames, empties or drops tables.
Boolean SameName(const String& A, const String& B) { return CompareText(A, B) == 0; }

// The key parts of an expression index that a key can still serve: each a
// column, or upper() or lower() of one (the dBASE kind's UPPER(NAME)
// expressions), which orders as the column without regard to case. The
// parts come from the index's CREATE text; false for any other expression.
struct TExprPart {
    String Column;
    Boolean NoCase = false;
    Boolean Desc = false;
};

// Drops the first and last character when the first one opens a quoted SQLite name: a double
// quote, a square bracket or a backtick.
String Unquoted(String S) {
    S = Trim(S);
    if (S.size() >= 2 && (S.front() == u'"' || S.front() == u'[' || S.front() == u'`'))
        return S.substr(1, S.size() - 2);
    return S;
}

Boolean SimpleExpressionIndex(const String& CreateSql, String& Expression, std::vector<TExprPart>& Parts) {
    Parts.clear();
    // Searching an upper-case copy finds 'on' in either case; the position is then used in the
    // original text.
    const size_t on = UpperCase(CreateSql).find(u" ON ");
    const size_t open = on == String::npos ? String::npos : CreateSql.find(u'(', on);
    if (open == String::npos) return false;
    // Finds the bracket that closes the column list by counting depth: in 'ON t (UPPER(NAME),
    // CITY)' it goes 1, 2, 1, 0, and the 0 marks the match.
    Integer depth = 0;
    size_t close = String::npos;
    for (size_t i = open; i < CreateSql.size() && close == String::npos; ++i) {
        if (CreateSql[i] == u'(') ++depth;
        else if (CreateSql[i] == u')' && --depth == 0) close = i;
    }
    if (close == String::npos) return false;
    Expression = Trim(CreateSql.substr(open + 1, close - open - 1));
    std::vector<String> pieces;
    depth = 0;
    String piece;
    // Splits at commas of depth 0, so a comma inside a function call stays with its part.
    for (Char ch : Expression) {
        if (ch == u'(') ++depth;
        if (ch == u')') --depth;
        if (ch == u',' && depth == 0) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += ch;
        }
    }
    pieces.push_back(piece);
    for (String p : pieces) {
        TExprPart part;
        p = Trim(p);
        String upper = UpperCase(p);
        // ' DESC' is five characters and ' ASC' four. The direction has to come off before the
        // test for a closing bracket below.
        if (upper.ends_with(u" DESC")) {
            part.Desc = true;
            p = Trim(p.substr(0, p.size() - 5));
        } else if (upper.ends_with(u" ASC")) {
            p = Trim(p.substr(0, p.size() - 4));
        }
        upper = UpperCase(p);
        if ((upper.starts_with(u"UPPER") || upper.starts_with(u"LOWER")) && p.back() == u')') {
            const size_t inner = p.find(u'(');
            // Nothing but blanks may stand between the five letters and the bracket, or a function
            // called UPPERX would pass as UPPER.
            if (inner == String::npos || Trim(p.substr(5, inner - 5)) != String()) return false;
            // 'UPPER(NAME)' has 11 characters and its bracket at 5, so the column is the 11 - 5 -
            // 2 = 4 characters from 6.
            p = p.substr(inner + 1, p.size() - inner - 2);
            part.NoCase = true;
        }
        part.Column = Unquoted(p);
        // What is left must be a bare column. An operator, comma, space or bracket means an
        // expression that a key cannot serve, and the whole index is refused.
        if (part.Column.empty() || part.Column.find_first_of(u"()+-*/|, ") != String::npos) return false;
        Parts.push_back(part);
    }
    return !Parts.empty();
}
} // namespace

TTable::TTable(TComponent* AOwner) : TDBDataSet(AOwner), FIndexDefs(std::make_unique<TIndexDefs>(this)) {
    // The buffers exist from here on, so PrepareKey and ToKey use them without a null test.
    for (auto& k : FKeyBuffers) k = std::make_unique<dbi::TRecord>();
}

TTable::~TTable() {
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    // The link's callbacks hold this table's pointer, so the link is let go while the table is
    // still whole.
    FMasterLink.reset();
}

// A descendant may open a query's answer instead of the table: the table's
// key, range and index steps then refuse rather than misread its cursor.
dbi::TTableCursor* TTable::TableCursor() const {
    auto* c = dynamic_cast<dbi::TTableCursor*>(Cursor());
    if (!c) dbi::RaiseEngine(DBIERR_NOTSUPPORTED, u"The dataset's cursor is not a table's.");
    return c;
}

void TTable::SetTableName(const String& Value) {
    if (Value == FTableName) return;
    CheckInactive();
    FTableName = Value;
    // The definitions described the old table. An empty list makes GetIndexNames read them anew.
    FIndexDefs->Clear();
    DataEvent(dePropertyChange, 0);
}

void TTable::SetTableType(TTableType Value) {
    CheckInactive();
    FTableType = Value;
}

void TTable::SetReadOnly(Boolean Value) {
    CheckInactive();
    FReadOnly = Value;
}

void TTable::SetExclusive(Boolean Value) {
    CheckInactive();
    FExclusive = Value;
}

// ReadOnly can take the right to modify away but not grant it; the base class may still refuse.
Boolean TTable::GetCanModify() const { return !FReadOnly && TDBDataSet::GetCanModify(); }

Boolean TTable::IsSequenced() const {
    // Local files number their records; a server database does not.
    TDatabase* db = GetDatabase();
    return GetActive() && db && !db->GetIsSQLBased() && !HasFilter();
}

hDBICur TTable::CreateHandle() {
    TDatabase* db = GetDatabase();
    if (FTableName.empty()) dbi::RaiseEngine(DBIERR_NOSUCHTABLE, u"No table name given.");
    // The database must be connected by now, as its handle goes straight to the cursor. The
    // unique_ptr frees the cursor if something throws before release.
    auto cur = std::make_unique<dbi::TTableCursor>(db->GetHandle(), FTableName);
    if (FReadOnly) cur->Live = false;
    return reinterpret_cast<hDBICur>(cur.release());
}

void TTable::InternalInitFieldDefs() {
    TBDEDataSet::InternalInitFieldDefs();
    // Index definitions come from the file.
    UpdateIndexDefs();
}

void TTable::UpdateIndexDefs() {
    // Reading the indexes needs an open cursor. On a closed table the work goes to InitFieldDefs,
    // and InternalInitFieldDefs is the step that calls this method again.
    if (!IsCursorOpen()) {
        InitFieldDefs();
        return;
    }
    dbi::TTableCursor* c = TableCursor();
    FIndexDefs->Clear();
    // Descending seq turns SQLite's own listing round. origin is 'pk' for the index behind a
    // PRIMARY KEY clause.
    dbi::TStmt list(c->Db, "SELECT name, \"unique\", origin FROM pragma_index_list(?, ?) ORDER BY seq DESC");
    list.BindText(1, c->Table);
    list.BindText(2, c->Schema);
    struct TIx {
        String Name;
        Boolean Unique, Primary;
    };
    std::vector<TIx> found;
    while (list.Step()) found.push_back({list.ColumnText(0), list.ColumnInt(1) != 0, list.ColumnText(2) == u"pk"});
    // A rowid primary key has no index of its own: it is the primary one.
    for (const dbi::TColumn& col : c->Columns) {
        if (col.Type == ftAutoInc || col.RowIdAlias) {
            // Goes in without a name, as the index of a declared primary key does below;
            // GetIndexNames leaves unnamed ones out.
            FIndexDefs->Add(String(), col.Name, TIndexOptions{ixPrimary, ixUnique});
            break;
        }
    }
    for (const TIx& ix : found) {
        // key = 1 leaves out the columns that SQLite appends to an index to find the row.
        dbi::TStmt info(c->Db, "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?, ?) WHERE key = 1 ORDER BY seqno");
        info.BindText(1, ix.Name);
        info.BindText(2, c->Schema);
        String fields, desc, nocase;
        Boolean allNoCase = true, anyField = false;
        Boolean expression = false;
        while (info.Step()) {
            // A null name marks an expression in place of a column. The parts read so far are
            // given up, and the index's SQL text is parsed instead.
            if (info.ColumnType(0) == dbi::colNull) {
                anyField = false;
                expression = true;
                break;
            }
            String f = info.ColumnText(0);
            anyField = true;
            fields += (fields.empty() ? u"" : u";") + f;
            if (info.ColumnInt(1)) desc += (desc.empty() ? u"" : u";") + f;
            if (SameName(info.ColumnText(2), u"NOCASE"))
                nocase += (nocase.empty() ? u"" : u";") + f;
            else
                allNoCase = false;
        }
        if (expression) {
            AddExpressionIndex(c, ix.Name, ix.Unique);
            continue;
        }
        if (!anyField) continue;
        TIndexOptions o;
        if (ix.Primary) o.Include(ixPrimary);
        if (ix.Unique) o.Include(ixUnique);
        if (allNoCase) o.Include(ixCaseInsensitive);
        // The two lists are equal when every field is descending. For fields 'A;B' with A alone
        // descending, desc is 'A', so the option stays off and DescFields carries A.
        if (!desc.empty() && desc == fields) o.Include(ixDescending);
        String name = ix.Primary ? String() : ix.Name;
        TIndexDef* d = FIndexDefs->Add(name, fields, o);
        d->SetDescFields(desc);
        d->SetCaseInsFields(nocase);
    }
}

// An expression index is listed when a key can serve it (see
// SimpleExpressionIndex), with its expression and the columns it orders by.
void TTable::AddExpressionIndex(dbi::TTableCursor* C, const String& Name, Boolean Unique) {
    dbi::TStmt sql(C->Db, "SELECT sql FROM " + dbi::QuoteIdent(C->Schema) +
                              ".sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE");
    // Index names are matched without case, as SQLite itself treats them.
    sql.BindText(1, Name);
    if (!sql.Step()) return;
    String expression;
    std::vector<TExprPart> parts;
    if (!SimpleExpressionIndex(sql.ColumnText(0), expression, parts)) return;
    String fields, desc, nocase;
    Boolean allNoCase = true, allDesc = true;
    for (const TExprPart& p : parts) {
        Boolean known = false;
        for (const dbi::TColumn& col : C->Columns)
            if (SameName(col.Name, p.Column)) known = true;
        // One part that names no column of the cursor drops the whole index, because ResolveOrder
        // would raise on it later.
        if (!known) return;
        fields += (fields.empty() ? u"" : u";") + p.Column;
        if (p.NoCase) nocase += (nocase.empty() ? u"" : u";") + p.Column;
        else allNoCase = false;
        if (p.Desc) desc += (desc.empty() ? u"" : u";") + p.Column;
        else allDesc = false;
    }
    // For 'UPPER(NAME), CITY DESC' the definition gets the fields NAME;CITY, with NAME
    // case-insensitive and CITY descending. Neither option is set for the index as a whole, since
    // neither holds for both parts.
    TIndexOptions o{ixExpression};
    if (Unique) o.Include(ixUnique);
    if (allNoCase) o.Include(ixCaseInsensitive);
    if (allDesc) o.Include(ixDescending);
    TIndexDef* d = FIndexDefs->Add(Name, fields, o);
    d->SetExpression(expression);
    d->SetDescFields(desc);
    d->SetCaseInsFields(nocase);
}

void TTable::SetIndexDefs(TIndexDefs* Value) { FIndexDefs->Assign(Value); }

void TTable::GetIndexNames(TStrings* List) {
    List->Clear();
    // Filled on demand, so the names can be had while the table is closed.
    if (FIndexDefs->GetCount() == 0 && !FTableName.empty()) UpdateIndexDefs();
    for (Integer i = 0; i < FIndexDefs->GetCount(); ++i)
        if (!FIndexDefs->GetItems(i)->GetName().empty()) List->Add(FIndexDefs->GetItems(i)->GetName());
}

// Picks the order by precedence: IndexFieldNames, then IndexName, then the primary index. With
// none of them Order stays empty, and the key and range methods refuse to run.
void TTable::ResolveOrder(std::vector<dbi::TOrderField>& Order, String& Fields) const {
    Order.clear();
    Fields.clear();
    dbi::TCursor* c = Cursor();
    // Order holds positions in the cursor's Columns, not names; a field that is not there raises.
    auto colOf = [&](const String& Name) -> Integer {
        for (size_t i = 0; i < c->Columns.size(); ++i)
            if (SameName(c->Columns[i].Name, Name)) return static_cast<Integer>(i);
        dbi::RaiseEngine(DBIERR_NOSUCHFIELD, u"Field '" + Name + u"' not found.");
    };
    if (!FIndexFieldNames.empty()) {
        // Fields named directly sort ascending and with regard to case, and no check is made that
        // an index exists for them.
        for (const String& n : SplitFieldNames(FIndexFieldNames)) Order.push_back({colOf(n), false, false});
        Fields = FIndexFieldNames;
        return;
    }
    const TIndexDef* d = nullptr;
    if (!FIndexName.empty()) {
        Integer i = FIndexDefs->IndexOf(FIndexName);
        if (i < 0) dbi::RaiseEngine(DBIERR_NOSUCHINDEX, u"Index '" + FIndexName + u"' not found.");
        d = FIndexDefs->GetItems(i);
    } else {
        for (Integer i = 0; i < FIndexDefs->GetCount(); ++i)
            if (FIndexDefs->GetItems(i)->GetOptions().Contains(ixPrimary)) d = FIndexDefs->GetItems(i);
    }
    if (!d) return;
    std::vector<String> desc = SplitFieldNames(d->GetDescFields());
    std::vector<String> nocase = SplitFieldNames(d->GetCaseInsFields());
    auto in = [](const std::vector<String>& L, const String& N) {
        for (const String& s : L)
            if (SameName(s, N)) return true;
        return false;
    };
    for (const String& n : SplitFieldNames(d->GetFields())) {
        // An option of the whole index covers its fields; DescFields and CaseInsFields add single
        // ones.
        Boolean ds = d->GetOptions().Contains(ixDescending) || in(desc, n);
        Boolean nc = d->GetOptions().Contains(ixCaseInsensitive) || in(nocase, n);
        Order.push_back({colOf(n), ds, nc});
    }
    Fields = d->GetFields();
}

// FOrder must be set before ApplyMaster, which pairs the master's fields with it. Reconfigure
// comes last so that the cursor takes in the order, the range and the conditions together.
void TTable::ApplyOrder() {
    dbi::TTableCursor* c = TableCursor();
    String fields;
    ResolveOrder(c->Order, fields);
    FOrder = c->Order;
    FIndexFieldList.clear();
    for (const auto& f : FOrder) {
        TField* fld = FindField(c->Columns[static_cast<size_t>(f.Col)].Name);
        if (fld) FIndexFieldList.push_back(fld);
    }
    // The range bounds were laid out by the old order, so a change of order ends the range.
    c->HasLow = c->HasHigh = false;
    FRangeApplied = false;
    ApplyMaster(c);
    c->Reconfigure();
}

void TTable::ConfigureCursor() { ApplyOrder(); }

void TTable::SetIndexName(const String& Value) {
    // Setting the same name again still matters while IndexFieldNames is filled, because that
    // takes precedence and has to be cleared.
    if (Value == FIndexName && FIndexFieldNames.empty()) return;
    FIndexName = Value;
    FIndexFieldNames.clear();
    if (GetActive()) {
        CheckBrowseMode();
        ApplyOrder();
        First();
    }
}

void TTable::SetIndexFieldNames(const String& Value) {
    if (Value == FIndexFieldNames) return;
    FIndexFieldNames = Value;
    // The two properties exclude each other, but emptying this one leaves IndexName alone.
    if (!Value.empty()) FIndexName.clear();
    if (GetActive()) {
        CheckBrowseMode();
        ApplyOrder();
        First();
    }
}

Integer TTable::GetIndexFieldCount() const {
    if (GetActive()) return static_cast<Integer>(FIndexFieldList.size());
    // A closed table can count just the fields in IndexFieldNames; an IndexName is resolved when
    // the table opens.
    return static_cast<Integer>(SplitFieldNames(FIndexFieldNames).size());
}

TField* TTable::GetIndexFields(Integer Index) const {
    if (Index < 0 || Index >= static_cast<Integer>(FIndexFieldList.size())) DatabaseError(SFieldIndexError);
    return FIndexFieldList[static_cast<size_t>(Index)];
}

Boolean TTable::IsIndexField(const TField* Field) const {
    return std::find(FIndexFieldList.begin(), FIndexFieldList.end(), Field) != FIndexFieldList.end();
}

void TTable::AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) {
    // A primary index may come without a name because one is made for it below.
    if (Name.empty() && !Options.Contains(ixPrimary)) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"An index needs a name.");
    if (FTableName.empty()) dbi::RaiseEngine(DBIERR_NOSUCHTABLE, u"No table name given.");
    TDatabase* db = GetDatabase() ? GetDatabase() : GetDBSession()->OpenDatabase(GetDatabaseName());
    hDBIDb h = db->GetHandle();
    std::string table = dbi::TableRef(h, FTableName, true);
    String schema, plain;
    dbi::SplitTableName(h, FTableName, schema, plain);
    std::vector<String> desc = SplitFieldNames(DescFields);
    std::string cols;
    // SQLite's grammar wants COLLATE before DESC. Fields 'NAME;CITY' with ixCaseInsensitive and
    // DescFields 'CITY' give NAME COLLATE NOCASE, CITY COLLATE NOCASE DESC, with the names quoted.
    for (const String& f : SplitFieldNames(Fields)) {
        if (!cols.empty()) cols += ", ";
        cols += dbi::QuoteIdent(f);
        if (Options.Contains(ixCaseInsensitive)) cols += " COLLATE NOCASE";
        Boolean d = Options.Contains(ixDescending);
        for (const String& x : desc)
            if (SameName(x, f)) d = true;
        if (d) cols += " DESC";
    }
    if (cols.empty()) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"An index needs fields.");
    // For a table ORDERS the name becomes ORDERS_primary. SQLite cannot add a primary key to an
    // existing table, so a unique index stands in for it.
    String ixName = Name.empty() ? plain + u"_primary" : Name;
    // In CREATE INDEX the schema goes before the index name, and the table is looked for in that
    // same schema, so it must stand bare after ON.
    std::string sql = std::string("CREATE ") + (Options.Contains(ixUnique) || Options.Contains(ixPrimary) ? "UNIQUE " : "") +
                      "INDEX " + dbi::QuoteIdent(schema) + "." + dbi::QuoteIdent(ixName) + " ON " +
                      dbi::QuoteIdent(plain) + " (" + cols + ")";
    dbi::ExecChange(h, sql);
    // An open table rereads its definitions so that the new index can be chosen at once.
    if (IsCursorOpen()) UpdateIndexDefs();
}

void TTable::DeleteIndex(const String& Name) {
    TDatabase* db = GetDatabase() ? GetDatabase() : GetDBSession()->OpenDatabase(GetDatabaseName());
    hDBIDb h = db->GetHandle();
    dbi::TableRef(h, FTableName, true);
    String schema, plain;
    dbi::SplitTableName(h, FTableName, schema, plain);
    dbi::ExecChange(h, "DROP INDEX " + dbi::QuoteIdent(schema) + "." + dbi::QuoteIdent(Name));
    if (IsCursorOpen()) UpdateIndexDefs();
}

// ---------------------------------------------------------------- the file

Boolean TTable::GetExists() {
    // An open table needs no lookup. Otherwise the database is opened for the question and handed
    // back, so that a temporary one can go again.
    if (GetActive()) return true;
    TDatabase* db = GetDBSession()->OpenDatabase(GetDatabaseName());
    Boolean r = dbi::TableExists(db->GetHandle(), FTableName);
    GetDBSession()->CloseDatabase(db);
    return r;
}

// Builds the table from FieldDefs, or from the field objects when there are none, and its indexes
// from IndexDefs. An existing table of that name is dropped together with its rows.
void TTable::CreateTable() {
    CheckInactive();
    if (FTableName.empty()) dbi::RaiseEngine(DBIERR_NOSUCHTABLE, u"No table name given.");
    TFieldDefs* defs = GetFieldDefs();
    if (defs->GetCount() == 0) InitFieldDefsFromFields();
    if (defs->GetCount() == 0) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"A table needs fields.");
    TDatabase* db = GetDBSession()->OpenDatabase(GetDatabaseName());
    hDBIDb h = db->GetHandle();
    try {
        std::string table = dbi::TableRef(h, FTableName, false);
        std::string cols;
        for (Integer i = 0; i < defs->GetCount(); ++i) {
            TFieldDef* d = defs->GetItems(i);
            if (!cols.empty()) cols += ", ";
            cols += dbi::QuoteIdent(d->GetName()) + " " + dbi::DeclOf(d->GetDataType(), d->GetSize());
            if (d->GetRequired() && d->GetDataType() != ftAutoInc) cols += " NOT NULL";
        }
        String primary;
        for (Integer i = 0; i < FIndexDefs->GetCount(); ++i) {
            TIndexDef* x = FIndexDefs->GetItems(i);
            if (x->GetOptions().Contains(ixPrimary)) primary = x->GetFields();
        }
        Boolean hasAuto = false;
        for (Integer i = 0; i < defs->GetCount(); ++i)
            if (defs->GetItems(i)->GetDataType() == ftAutoInc) hasAuto = true;
        // A table takes one primary key. An ftAutoInc column is treated as being that key, as in
        // UpdateIndexDefs, so no PRIMARY KEY clause is added beside it.
        if (!primary.empty() && !hasAuto) {
            std::string pk;
            for (const String& f : SplitFieldNames(primary)) pk += (pk.empty() ? "" : ", ") + dbi::QuoteIdent(f);
            cols += ", PRIMARY KEY (" + pk + ")";
        }
        // The savepoint ties the steps together: if the new table or one of its indexes cannot be
        // created, the dropped table comes back.
        dbi::InSavepoint(h, [&] {
            dbi::Exec(h, "DROP TABLE IF EXISTS " + table);
            dbi::Exec(h, "CREATE TABLE " + table + " (" + cols + ")");
            String schema, plain;
            dbi::SplitTableName(h, FTableName, schema, plain);
            for (Integer i = 0; i < FIndexDefs->GetCount(); ++i) {
                TIndexDef* x = FIndexDefs->GetItems(i);
                // The primary key is part of CREATE TABLE above and needs no index of its own.
                if (x->GetOptions().Contains(ixPrimary)) continue;
                std::vector<String> desc = SplitFieldNames(x->GetDescFields());
                std::vector<String> nocase = SplitFieldNames(x->GetCaseInsFields());
                std::string ic;
                for (const String& f : SplitFieldNames(x->GetFields())) {
                    ic += (ic.empty() ? "" : ", ") + dbi::QuoteIdent(f);
                    Boolean nc = x->GetOptions().Contains(ixCaseInsensitive);
                    for (const String& n : nocase)
                        if (SameName(n, f)) nc = true;
                    if (nc) ic += " COLLATE NOCASE";
                    Boolean ds = x->GetOptions().Contains(ixDescending);
                    for (const String& n : desc)
                        if (SameName(n, f)) ds = true;
                    if (ds) ic += " DESC";
                }
                dbi::Exec(h, std::string("CREATE ") + (x->GetOptions().Contains(ixUnique) ? "UNIQUE " : "") + "INDEX " +
                                 dbi::QuoteIdent(schema) + "." + dbi::QuoteIdent(x->GetName()) + " ON " +
                                 dbi::QuoteIdent(plain) + " (" + ic + ")");
            }
        });
    } catch (...) {
        // Handed back on the failing path too, or a temporary database could stay open with nobody
        // using it.
        GetDBSession()->CloseDatabase(db);
        throw;
    }
    GetDBSession()->CloseDatabase(db);
}

void TTable::DeleteTable() {
    CheckInactive();
    TDatabase* db = GetDBSession()->OpenDatabase(GetDatabaseName());
    try {
        hDBIDb h = db->GetHandle();
        std::string table = dbi::TableRef(h, FTableName, true);
        dbi::ExecChange(h, "DROP TABLE " + table);
    } catch (...) {
        GetDBSession()->CloseDatabase(db);
        throw;
    }
    GetDBSession()->CloseDatabase(db);
}

void TTable::EmptyTable() {
    Boolean active = GetActive();
    if (active) CheckBrowseMode();
    // An open table works on its own database and leaves it open; a closed one borrows the
    // database and hands it back on both paths.
    TDatabase* db = active ? GetDatabase() : GetDBSession()->OpenDatabase(GetDatabaseName());
    hDBIDb h = db->GetHandle();
    try {
        std::string table = dbi::TableRef(h, FTableName, true);
        dbi::InSavepoint(h, [&] { dbi::Exec(h, "DELETE FROM " + table); });
    } catch (...) {
        if (!active) GetDBSession()->CloseDatabase(db);
        throw;
    }
    if (active)
        First();
    else
        GetDBSession()->CloseDatabase(db);
}

void TTable::RenameTable(const String& NewTableName) {
    CheckInactive();
    TDatabase* db = GetDBSession()->OpenDatabase(GetDatabaseName());
    try {
        hDBIDb h = db->GetHandle();
        if (h->Folder) dbi::RaiseEngine(DBIERR_NOTSUPPORTED, u"Renaming a table file of a folder.");
        std::string table = dbi::TableRef(h, FTableName, true);
        String schema, plain;
        // RENAME TO takes a bare name, so a schema in front of the new name is split off and not
        // used.
        dbi::SplitTableName(h, NewTableName, schema, plain);
        dbi::ExecChange(h, "ALTER TABLE " + table + " RENAME TO " + dbi::QuoteIdent(plain));
    } catch (...) {
        GetDBSession()->CloseDatabase(db);
        throw;
    }
    GetDBSession()->CloseDatabase(db);
    // Set last, so a failed rename leaves the old name in place.
    FTableName = NewTableName;
}

// ---------------------------------------------------------------- keys

dbi::TRecord* TTable::KeyRecord() const {
    // Null outside dsSetKey; within it, the buffer that PrepareKey chose through FKeyIndex.
    return GetState() == dsSetKey ? FKeyBuffers[FKeyIndex].get() : nullptr;
}

// Common start of the Set and Edit methods. Clear empties the buffer and resets its two options,
// while without it earlier values stay for editing. An index order is required, since a key has no
// fields without one.
void TTable::PrepareKey(TKeyIndex Which, Boolean Clear) {
    CheckBrowseMode();
    if (FIndexFieldList.empty()) DatabaseError(SNoFieldIndexes);
    FKeyIndex = Which;
    dbi::TRecord* k = FKeyBuffers[Which].get();
    // A buffer that is unused or sized for other columns is cleared even for editing, so that the
    // column positions in FOrder stay within V.
    if (Clear || k->V.size() != Cursor()->Columns.size()) {
        k->Clear(Cursor()->Columns.size());
        FKeyExclusive[Which] = false;
        FKeyFieldCount[Which] = 0;
    }
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

void TTable::SetKey() { PrepareKey(kiLookup, true); }
void TTable::EditKey() { PrepareKey(kiLookup, false); }
void TTable::SetRangeStart() { PrepareKey(kiRangeStart, true); }
void TTable::SetRangeEnd() { PrepareKey(kiRangeEnd, true); }
void TTable::EditRangeStart() { PrepareKey(kiRangeStart, false); }
void TTable::EditRangeEnd() { PrepareKey(kiRangeEnd, false); }

Boolean TTable::GetKeyExclusive() const { return FKeyExclusive[FKeyIndex]; }
void TTable::SetKeyExclusive(Boolean Value) {
    if (GetState() != dsSetKey) DatabaseError(SNotInSetKey);
    FKeyExclusive[FKeyIndex] = Value;
}
Integer TTable::GetKeyFieldCount() const { return FKeyFieldCount[FKeyIndex]; }
void TTable::SetKeyFieldCount(Integer Value) {
    if (GetState() != dsSetKey) DatabaseError(SNotInSetKey);
    // Zero means no fixed count, and ToKey then counts the fields that were set. Negative values
    // become 0.
    FKeyFieldCount[FKeyIndex] = std::max(0, Value);
}

void TTable::Post() {
    // Ends key entry and writes nothing to the table. The first event goes out before the state
    // changes, so whoever answers it still finds dsSetKey.
    if (GetState() == dsSetKey) {
        DataEvent(deCheckBrowseMode, 0);
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
        return;
    }
    TDBDataSet::Post();
}

void TTable::Cancel() {
    // Leaves key entry but does not undo values already put into the buffer.
    if (GetState() == dsSetKey) {
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
        return;
    }
    TDBDataSet::Cancel();
}

// Lays a buffer out in index order. With the order A;B;C and values for A and C, Fields is 1,
// because counting stops at the gap at B. A KeyFieldCount above 0 replaces that count, cut to the
// length of the order: 5 becomes 3.
void TTable::ToKey(TKeyIndex Which, dbi::TKey& Key) const {
    const dbi::TRecord* k = FKeyBuffers[Which].get();
    Key.V.clear();
    Key.Fields = 0;
    Key.Exclusive = FKeyExclusive[Which];
    // A buffer not used so far gives a key of 0 fields, which the callers read as no key or no
    // bound.
    if (k->V.empty()) return;
    Integer set = 0;
    for (const auto& f : FOrder) {
        const dbi::TValue& v = k->V[static_cast<size_t>(f.Col)];
        Key.V.push_back(v);
    }
    // Leading fields given a value (a key field set to null counts).
    for (size_t i = 0; i < FOrder.size(); ++i) {
        if (!k->V[static_cast<size_t>(FOrder[i].Col)].Changed) break;
        ++set;
    }
    Key.Fields = FKeyFieldCount[Which] > 0 ? std::min<Integer>(FKeyFieldCount[Which], static_cast<Integer>(FOrder.size()))
                                           : set;
}

// Leaves the table in dsSetKey on success, and the callers bring it back to browsing. On failure
// Cancel does so before the exception goes on.
void TTable::SetKeyValues(TKeyIndex Which, const std::vector<Variant>& Values) {
    PrepareKey(Which, true);
    try {
        if (Values.size() > FIndexFieldList.size())
            dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"More key values than index fields.");
        for (size_t i = 0; i < Values.size(); ++i) {
            // Check the value against the field's type before the field's own
            // conversion, so a mismatch is the engine's error.
            dbi::TValue probe;
            dbi::VariantToValue(Cursor()->Columns[static_cast<size_t>(FOrder[i].Col)], Values[i], probe);
            FIndexFieldList[i]->SetAsVariant(Values[i]);
            // Set by hand so that ToKey counts the field whatever its value, null included.
            FKeyBuffers[Which]->V[static_cast<size_t>(FOrder[i].Col)].Changed = true;
        }
    } catch (...) {
        Cancel();
        throw;
    }
}

Boolean TTable::GotoKey() {
    CheckBrowseMode();
    if (FIndexFieldList.empty()) DatabaseError(SNoFieldIndexes);
    dbi::TKey key;
    ToKey(kiLookup, key);
    if (key.Fields == 0) return false;
    // An exact search must land on the equal keys, which an exclusive key would step past.
    key.Exclusive = false;
    dbi::TTableCursor* c = TableCursor();
    // Candidates are read into a spare buffer, so the current record is not overwritten while the
    // search goes on.
    TRecordBuffer tmp = TempBuffer();
    dbi::TRecord* r = Rec(tmp);
    if (!c->SeekKey(key, *r)) {
        // The seek has moved the cursor off the current record, so the dataset is told that its
        // position no longer matches.
        CursorPosChanged();
        return false;
    }
    // Equal keys in index order: the first one the filter lets through.
    while (c->CompareKey(*r, key) == 0) {
        if (RecordAccepts(tmp)) {
            DoBeforeScroll();
            c->SetToRecord(*r);
            Resync({rmExact, rmCenter});
            DoAfterScroll();
            return true;
        }
        if (c->GetNext(*r) != grOK) break;
    }
    CursorPosChanged();
    return false;
}

void TTable::GotoNearest() {
    CheckBrowseMode();
    if (FIndexFieldList.empty()) DatabaseError(SNoFieldIndexes);
    dbi::TKey key;
    // KeyExclusive stays in force here, unlike in GotoKey.
    ToKey(kiLookup, key);
    dbi::TTableCursor* c = TableCursor();
    TRecordBuffer tmp = TempBuffer();
    DoBeforeScroll();
    // The test for 0 fields comes first, so an empty key is not passed to SeekKey; it leads to the
    // first record.
    if (key.Fields == 0 || !c->SeekKey(key, *Rec(tmp))) {
        // Past the end: the last record.
        if (key.Fields == 0) {
            First();
            return;
        }
        Last();
        return;
    }
    // Without rmExact, since the record found need not equal the key and a neighbour will do.
    Resync({rmCenter});
    DoAfterScroll();
}

Boolean TTable::FindKey(std::initializer_list<Variant> KeyValues) { return FindKey(std::vector<Variant>(KeyValues)); }

Boolean TTable::FindKey(const std::vector<Variant>& KeyValues) {
    CheckBrowseMode();
    SetKeyValues(kiLookup, KeyValues);
    // The CheckBrowseMode at the start of GotoKey ends the key entry that SetKeyValues left open.
    return GotoKey();
}

void TTable::FindNearest(std::initializer_list<Variant> KeyValues) { FindNearest(std::vector<Variant>(KeyValues)); }

void TTable::FindNearest(const std::vector<Variant>& KeyValues) {
    CheckBrowseMode();
    SetKeyValues(kiLookup, KeyValues);
    GotoNearest();
}

void TTable::ApplyRange() {
    CheckBrowseMode();
    if (FIndexFieldList.empty()) DatabaseError(SNoFieldIndexes);
    dbi::TTableCursor* c = TableCursor();
    ToKey(kiRangeStart, c->Low);
    ToKey(kiRangeEnd, c->High);
    // A bound with no fields leaves its side open. SetRange({5}, {}) gives Low one field and High
    // none, so an ascending order shows the records from 5 upward.
    c->HasLow = c->Low.Fields > 0;
    c->HasHigh = c->High.Fields > 0;
    c->Reconfigure();
    FRangeApplied = true;
    First();
}

void TTable::CancelRange() {
    CheckBrowseMode();
    if (!FRangeApplied) return;
    dbi::TTableCursor* c = TableCursor();
    // The range buffers keep their values, so a later ApplyRange brings the same range back.
    c->HasLow = c->HasHigh = false;
    c->Reconfigure();
    FRangeApplied = false;
    First();
}

void TTable::SetRange(std::initializer_list<Variant> StartValues, std::initializer_list<Variant> EndValues) {
    SetRange(std::vector<Variant>(StartValues), std::vector<Variant>(EndValues));
}

void TTable::SetRange(const std::vector<Variant>& StartValues, const std::vector<Variant>& EndValues) {
    CheckBrowseMode();
    SetKeyValues(kiRangeStart, StartValues);
    // Ends key entry without the events of Post or Cancel, because the second bound follows at
    // once.
    SetState(dsBrowse);
    SetKeyValues(kiRangeEnd, EndValues);
    SetState(dsBrowse);
    ApplyRange();
}

void TTable::GotoCurrent(TTable* Table) {
    if (!Table) return;
    CheckBrowseMode();
    Table->CheckBrowseMode();
    // A bookmark has meaning within one table, so both names must match, without regard to case.
    if (!SameName(GetDatabaseName(), Table->GetDatabaseName()) || !SameName(FTableName, Table->GetTableName()))
        DatabaseError(u"Table mismatch");
    TBookmark b = Table->GetBookmark();
    if (b.empty()) return;
    GotoBookmark(b);
}

// ---------------------------------------------------------------- searching

Boolean TTable::LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                             Boolean SyncCursor) {
    std::vector<TField*> fields = GetFieldList(KeyFields);
    // Through the current order when its leading fields are the key fields
    // and the options need no partial or case-insensitive compare the index
    // does not give.
    Boolean fits = !fields.empty() && fields.size() <= FIndexFieldList.size() && !Options.Contains(loPartialKey);
    for (size_t i = 0; fits && i < fields.size(); ++i) {
        // The fields must come in index order: 'CITY;NAME' does not fit an index on NAME;CITY.
        // Case matters for text columns alone: a NOCASE index serves a text search with
        // loCaseInsensitive and not one without it, while a number column fits either way.
        if (FIndexFieldList[i] != fields[i]) fits = false;
        else if (Options.Contains(loCaseInsensitive) != FOrder[i].NoCase &&
                 Cursor()->Columns[static_cast<size_t>(FOrder[i].Col)].Store == dbi::TStore::Text)
            fits = false;
    }
    if (!fits) return TDBDataSet::LocateRecord(KeyFields, KeyValues, Options, SyncCursor);
    std::vector<Variant> values;
    // A single key field may come with a plain value; several come as an array with one element
    // for each field.
    if (fields.size() == 1 && !VarIsArray(KeyValues))
        values.push_back(KeyValues);
    else
        for (size_t i = 0; i < fields.size(); ++i) values.push_back(KeyValues.GetElement({static_cast<Integer>(i)}));
    dbi::TTableCursor* c = TableCursor();
    dbi::TKey key;
    c->KeyFromVariants(values, key);
    TRecordBuffer tmp = TempBuffer();
    dbi::TRecord* r = Rec(tmp);
    // Marked before the seek, as the cursor moves whether or not a record is found. Unlike
    // GotoKey, this method fires no scroll events and does no Resync, so showing the record is
    // left to the caller.
    CursorPosChanged();
    if (!c->SeekKey(key, *r)) return false;
    while (c->CompareKey(*r, key) == 0) {
        if (RecordAccepts(tmp)) {
            c->SetToRecord(*r);
            return true;
        }
        if (c->GetNext(*r) != grOK) break;
    }
    return false;
}

// ---------------------------------------------------------------- masters

TDataSource* TTable::GetMasterSource() const { return FMasterLink ? FMasterLink->GetDataSource() : nullptr; }

void TTable::SetMasterSource(TDataSource* Value) {
    // A table that leads back to itself through its master links would set off its own refresh
    // without end.
    if (Value && IsLinkedTo(Value)) DatabaseError(SCircularDataLink);
    // Whichever of SetMasterSource and SetMasterFields comes first makes the link, so the two may
    // be set in either order.
    if (!FMasterLink) {
        FMasterLink = std::make_unique<TMasterDataLink>(this);
        FMasterLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
        FMasterLink->OnMasterDisable = [this](TObject* S) { MasterDisabled(S); };
    }
    FMasterLink->SetDataSource(Value);
    // Asks to be told when the source is freed, so that Notification can clear the link before its
    // pointer goes stale.
    if (Value) Value->FreeNotification(this);
}

void TTable::SetMasterFields(const String& Value) {
    FMasterFields = Value;
    if (!FMasterLink) {
        FMasterLink = std::make_unique<TMasterDataLink>(this);
        FMasterLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
        FMasterLink->OnMasterDisable = [this](TObject* S) { MasterDisabled(S); };
    }
    FMasterLink->SetFieldNames(Value);
}

// Turns the master's present values into SQL conditions. The first master field is paired with the
// first field of FOrder, and so on, so the detail's order must begin with the link fields. A
// master value of 42 for an order on CUSTNO gives 'CUSTNO = ?' in Where and 42 in WhereValues.
// Without an active link there are no conditions.
void TTable::ApplyMaster(dbi::TTableCursor* C) {
    C->Where.clear();
    C->WhereValues.clear();
    if (!FMasterLink || !FMasterLink->GetActive()) return;
    const auto& mf = FMasterLink->GetFields();
    if (mf.empty()) return;
    // With more master fields than order fields, some would have no partner in FOrder.
    if (mf.size() > FOrder.size()) DatabaseError(SMasterFieldsMismatch);
    for (size_t i = 0; i < mf.size(); ++i) {
        const dbi::TOrderField& f = FOrder[i];
        const dbi::TColumn& col = C->Columns[static_cast<size_t>(f.Col)];
        dbi::TValue v;
        try {
            dbi::VariantToValue(col, mf[i]->GetAsVariant(), v);
        } catch (const EDBEngineError&) {
            C->Where = "0"; // a master value that fits no detail key: no detail records
            // The condition '0' has no placeholder, so values gathered for earlier fields must go
            // as well.
            C->WhereValues.clear();
            return;
        }
        if (!C->Where.empty()) C->Where += " AND ";
        std::string e = col.Ident + (f.NoCase ? " COLLATE NOCASE" : "");
        // In SQL '= NULL' is never true, so a null master value needs IS NULL. It adds no value
        // because there is no placeholder to fill.
        if (v.Null) {
            C->Where += e + " IS NULL";
        } else {
            C->Where += e + " = ?";
            C->WhereValues.emplace_back(f.Col, v);
        }
    }
}

void TTable::MasterChanged(TObject* /*Sender*/) {
    // While the table is opening, ApplyOrder brings in the master's values itself.
    if (!IsCursorOpen() || GetState() == dsOpening || GetState() == dsInactive) return;
    // An unposted edit under the old master record is discarded, not saved.
    if (IsEditState(GetState())) Cancel();
    ApplyMaster(TableCursor());
    TableCursor()->Reconfigure();
    First();
}

void TTable::MasterDisabled(TObject* /*Sender*/) {
    if (!IsCursorOpen() || GetState() == dsOpening || GetState() == dsInactive) return;
    // With the conditions gone, the table shows the records of its whole order, within a range if
    // one is applied.
    TableCursor()->Where.clear();
    TableCursor()->WhereValues.clear();
    TableCursor()->Reconfigure();
    First();
}

void TTable::DoOnNewRecord() {
    // A detail record starts with its master's key.
    if (FMasterLink && FMasterLink->GetActive()) {
        const auto& mf = FMasterLink->GetFields();
        // Filled before the base class's step, so a value that step sets for the same field is
        // kept.
        for (size_t i = 0; i < mf.size() && i < FIndexFieldList.size(); ++i)
            FIndexFieldList[i]->SetAsVariant(mf[i]->GetAsVariant());
    }
    TDBDataSet::DoOnNewRecord();
}

void TTable::Notification(TComponent* AComponent, TOperation Operation) {
    TDBDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && FMasterLink && AComponent == FMasterLink->GetDataSource()) SetMasterSource(nullptr);
}

} // namespace velmora
