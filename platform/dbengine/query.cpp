// TQuery and TStoredProc: statements with bound parameters, their answers
// as cursors, live answers of single-table selects.
#include "platform/dbengine/engine_internal.h"

#include "platform/data/datalink.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <map>

namespace velmora {

namespace {

// Runs SQL with named parameters and hands the answers over as cursors. A query rewrites its text
// once per change, to positional marks plus a list of names; opening binds values by that list,
// describes the columns and wraps the statement in a cursor. When a live answer is asked for and
// the text reads a single table, a hidden rowid column is added so that rows can be traced back to
// the table. Stored procedures are C++ functions in a registry shared by the whole program, or
// else views; the SELECT text they yield is opened in the same way.
Boolean SameName(const String& A, const String& B) { return CompareText(A, B) == 0; }

// The text with every ":name" replaced by "?", and the names in the order
// they occur (a name may occur more than once). Quotes and "::" as in
// TParams::ParseSQL.
String ParamText(const String& SQL, std::vector<String>& Names) {
    String out;
    Char quote = 0;
    auto isNameChar = [](Char c) {
        // Everything above 127 counts as a name character, so names may hold accented and other
        // non-ASCII letters.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c > 127;
    };
    for (size_t i = 0; i < SQL.size();) {
        Char c = SQL[i];
        if (quote) {
            // Quoted text is copied unchanged, so ':x' inside a literal is no parameter. A doubled
            // quote closes and at once reopens the literal, which gives the same result.
            out += c;
            if (c == quote) quote = 0;
            ++i;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            ++i;
        } else if (c == u':' && i + 1 < SQL.size() && SQL[i + 1] == u':') {
            // "::" stands for one literal colon. Both characters are consumed, so "a::b" becomes
            // "a:b" and b is not taken for a name.
            out += u':';
            i += 2;
        } else if (c == u':' && i + 1 < SQL.size() && isNameChar(SQL[i + 1])) {
            size_t j = i + 1;
            while (j < SQL.size() && isNameChar(SQL[j])) ++j;
            // Each occurrence is listed: "a = :x OR b = :x" gives "a = ? OR b = ?" with the names
            // x, x. Entry i thus belongs to the mark numbered i + 1, which the binding loops rely
            // on.
            Names.push_back(SQL.substr(i + 1, j - i - 1));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// "SELECT <list> FROM <one table> [WHERE/ORDER BY ...]": the table, or empty
// when the text is anything else (joins, grouping, unions, subqueries in
// FROM). Words are found outside quotes.
String SingleTableOf(const String& Text, size_t& SelectEnd) {
    // Words are looked up in the upper-case copy, but their offsets are used on Text, so both have
    // to be of the same length.
    String up = UpperCase(Text);
    std::vector<std::pair<size_t, String>> words;
    Char quote = 0;
    for (size_t i = 0; i < up.size();) {
        Char c = up[i];
        if (quote) {
            if (c == quote) quote = 0;
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            quote = c == u'[' ? u']' : c;
            // Only the opening quote is recorded as a word and its content is skipped, so a column
            // named "GROUP" does not count as the keyword.
            words.emplace_back(i, String(1, c));
            ++i;
            continue;
        }
        if ((c >= u'A' && c <= u'Z') || c == u'_') {
            size_t j = i;
            while (j < up.size() && ((up[j] >= u'A' && up[j] <= u'Z') || (up[j] >= u'0' && up[j] <= u'9') || up[j] == u'_'))
                ++j;
            words.emplace_back(i, up.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == u'(' || c == u',' || c == u';') words.emplace_back(i, String(1, c));
        ++i;
    }
    if (words.empty() || words[0].second != u"SELECT") return String();
    // The offset just after SELECT, 6 when the text starts with it. PrepareStatement inserts the
    // rowid column there.
    SelectEnd = words[0].first + 6;
    size_t from = 0;
    for (size_t k = 1; k < words.size(); ++k) {
        const String& w = words[k].second;
        // With these words a row of the answer need not match one row of the table. The scan
        // covers the whole text, so a DISTINCT in a WHERE subquery also rules the text out.
        if (w == u"DISTINCT" || w == u"UNION" || w == u"GROUP" || w == u"JOIN" || w == u"INTERSECT" ||
            w == u"EXCEPT" || w == u"HAVING")
            return String();
        if (w == u"FROM" && from == 0) from = k;
    }
    if (from == 0 || from + 1 >= words.size()) return String();
    // The table: the next word (or quoted name); a comma or parenthesis
    // right after FROM means more than one source.
    size_t k = from + 1;
    const String& w = words[k].second;
    if (w == u"(" || w == u",") return String();
    size_t start = words[k].first;
    size_t end;
    if (w == u"\"" || w == u"[" || w == u"`") {
        Char close = w == u"[" ? u']' : w[0];
        end = Text.find(close, start + 1);
        if (end == String::npos) return String();
        ++end;
    } else {
        end = start + w.size();
    }
    for (size_t m = k + 1; m < words.size(); ++m) {
        if (words[m].first < end) continue;
        if (words[m].second == u",") {
            // a comma before WHERE is a second table
            Boolean beforeWhere = true;
            // "FROM t, u" is refused, while the comma in "FROM t ORDER BY a, b" passes because
            // ORDER stands before it.
            for (size_t q = k + 1; q < m; ++q)
                if (words[q].second == u"WHERE" || words[q].second == u"ORDER" || words[q].second == u"LIMIT")
                    beforeWhere = false;
            if (beforeWhere) return String();
        }
    }
    String name = Text.substr(start, end - start);
    // Quotes are stripped, as the callers look the table up by its plain name: [My Table] gives My
    // Table.
    if (name.size() >= 2 && (name[0] == u'"' || name[0] == u'[' || name[0] == u'`')) {
        String inner = name.substr(1, name.size() - 2);
        String r;
        for (size_t i = 0; i < inner.size(); ++i) {
            r += inner[i];
            if (inner[i] == u'"' && i + 1 < inner.size() && inner[i + 1] == u'"') ++i;
        }
        return r;
    }
    return name;
}

} // namespace

// ---------------------------------------------------------------- TQuery

TQuery::TQuery(TComponent* AOwner)
    : TDBDataSet(AOwner), FSQL(std::make_unique<TStringList>()), FParams(std::make_unique<TParams>(this)) {
    // Any edit of the lines, not only SetSQL, leads to QueryChanged, which keeps text, names and
    // parameters in step.
    FSQL->OnChange = [this](TObject* S) { QueryChanged(S); };
}

TQuery::~TQuery() {
    // Closing happens here, while the members are still alive. Errors from it are swallowed, since
    // an exception leaving a destructor would end the program.
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    FDataLink.reset();
    // Cut before the members are destroyed, so that the list cannot call back into a query that is
    // going away.
    FSQL->OnChange = nullptr;
}

void TQuery::SetSQL(TStrings* Value) { FSQL->Assign(Value); }

void TQuery::SetParams(TParams* Value) { FParams->Assign(Value); }

void TQuery::QueryChanged(TObject* /*Sender*/) {
    // The open cursor belongs to the old text.
    if (GetActive()) Close();
    FPrepared = false;
    // Parameters keep the values of names that stay.
    TParams old;
    // A copy is needed because the list is cleared and parsed anew below. A name found in both
    // texts gets its old parameter back: going from ":a, :b" to ":b, :c" keeps b and leaves c
    // fresh.
    old.Assign(FParams.get());
    FParams->Clear();
    FMasterParams.clear();
    FParamNames.clear();
    const String sql = FSQL->GetText();
    FText = ParamText(sql, FParamNames);
    FTextUtf8 = StringToUtf8(FText);
    FTextBlank = Trim(sql).empty();
    FParams->ParseSQL(FSQL->GetText(), true);
    for (Integer i = 0; i < FParams->GetCount(); ++i) {
        TParam* p = FParams->GetItems(i);
        if (TParam* o = old.FindParam(p->GetName())) p->Assign(o);
    }
}

TDataSource* TQuery::GetDataSource() const { return FDataLink ? FDataLink->GetDataSource() : nullptr; }

void TQuery::SetDataSource(TDataSource* Value) {
    if (Value && IsLinkedTo(Value)) DatabaseError(SCircularDataLink);
    // The link is created on first use and then kept, even when the source is later set to
    // nullptr.
    if (!FDataLink) {
        FDataLink = std::make_unique<TMasterDataLink>(this);
        FDataLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
        FDataLink->OnMasterDisable = [this](TObject* S) { MasterDisabled(S); };
    }
    FDataLink->SetDataSource(Value);
    // Lets Notification hear of the source's removal and drop the pointer to it.
    if (Value) Value->FreeNotification(this);
}

void TQuery::SetParamsFromMaster() {
    TDataSource* src = GetDataSource();
    // Without an open master the parameters keep the values they have.
    if (!src || !src->GetDataSet() || !src->GetDataSet()->GetActive()) return;
    TDataSet* master = src->GetDataSet();
    for (Integer i = 0; i < FParams->GetCount(); ++i) {
        TParam* p = FParams->GetItems(i);
        // FMasterParams remembers which values came from the master. On the first open an unset
        // :id is filled and listed; on the next it is set but listed, so it is filled again from
        // the new record. Without the list it would look like a value the program gave.
        Boolean fromMaster = std::find(FMasterParams.begin(), FMasterParams.end(), p->GetName()) != FMasterParams.end();
        // A value the program gave stays; the master fills the others.
        if (p->GetBound() && !fromMaster) continue;
        if (TField* f = master->FindField(p->GetName())) {
            p->AssignField(f);
            if (!fromMaster) FMasterParams.push_back(p->GetName());
        }
    }
}

void TQuery::MasterChanged(TObject* /*Sender*/) {
    // A closed query is not opened by its master moving; it reads the master's values when it is
    // next opened.
    if (!GetActive()) return;
    // A new master record runs the query again with its values.
    DisableControls();
    // Both ways out enable the controls again, since each DisableControls needs its counterpart.
    // Open reaches SetParamsFromMaster through PrepareStatement, which is how the new values get
    // in.
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// Nothing to do: the last answer stays as it is.
void TQuery::MasterDisabled(TObject* /*Sender*/) {}

void TQuery::SetPrepared(Boolean Value) {
    if (Value)
        Prepare();
    else
        UnPrepare();
}

void TQuery::Prepare() {
    if (FTextBlank) dbi::RaiseEngine(DBIERR_QRYEMPTY, String());
    // Preparing checks the statement against the file.
    TDatabase* db = OpenDatabase();
    try {
        // Kept for the first open.
        dbi::ReturnStatement(dbi::TakeStatement(db->GetHandle(), FTextUtf8));
    } catch (...) {
        // The database was opened just for this check, so a closed query gives it back on failure
        // as well as on success.
        if (!GetActive()) CloseDatabase();
        throw;
    }
    if (!GetActive()) CloseDatabase();
    FPrepared = true;
}

// Only the flag is dropped; a statement already handed back is not touched.
void TQuery::UnPrepare() { FPrepared = false; }

void TQuery::SetRequestLive(Boolean Value) {
    CheckInactive();
    FRequestLive = Value;
}

void TQuery::SetUniDirectional(Boolean Value) {
    CheckInactive();
    FUniDirectional = Value;
}

// Needs both a live answer from the last open and the base class's consent.
Boolean TQuery::GetCanModify() const { return FLive && TDBDataSet::GetCanModify(); }

// Shared by CreateHandle and ExecSQL: fills parameters from the master, picks the plain or the
// live text, and binds every mark. RowIdCol stays -1 and BaseTable empty unless the live text is
// used.
std::unique_ptr<dbi::TStmt> TQuery::PrepareStatement(Integer& RowIdCol, std::string& BaseTable) {
    RowIdCol = -1;
    BaseTable.clear();
    if (FTextBlank) dbi::RaiseEngine(DBIERR_QRYEMPTY, String());
    SetParamsFromMaster();
    hDBIDb h = GetDatabase()->GetHandle();
    // FText, FTextUtf8 and FParamNames follow the SQL text as it changes.
    const std::vector<String>& names = FParamNames;
    std::string live;
    if (FRequestLive) {
        size_t selectEnd = 0;
        String table = SingleTableOf(FText, selectEnd);
        // A text that cannot be live is no error; it runs as written and its answer is simply not
        // live.
        if (!table.empty() && dbi::TableExists(h, table)) {
            BaseTable = dbi::TableRef(h, table, true);
            // "SELECT name FROM t" becomes "SELECT rowid AS "velmora$rowid", name FROM t", which
            // makes the rowid result column 0. The insertion holds no parameter mark, so the
            // numbering of the marks is unchanged.
            live = StringToUtf8(FText.substr(0, selectEnd) + u" rowid AS \"velmora$rowid\"," + FText.substr(selectEnd));
            RowIdCol = 0;
        }
    }
    std::unique_ptr<dbi::TStmt> s = dbi::TakeStatement(h, RowIdCol >= 0 ? live : FTextUtf8);
    for (size_t i = 0; i < names.size(); ++i) {
        TParam* p = FParams->FindParam(names[i]);
        if (!p) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"No value for parameter '" + names[i] + u"'.");
        // SQLite numbers parameters from 1. Every mark is bound on each call, so a statement taken
        // for reuse does not keep an earlier value.
        s->BindVariant(static_cast<int>(i + 1), p->GetValue());
    }
    return s;
}

namespace dbi {

// Fills Cur.Columns and Cur.ResultCol. Cur.Table has to be set beforehand, because it decides
// which columns can be written and is part of the test for reusing a kept description.
void DescribeAnswer(TQueryCursor& Cur, TStmt& Raw, Integer RowIdCol, Boolean Live) {
    // A statement opened again from the pool answers the columns it did last
    // time, unless the library prepared it anew since (the schema changed).
    // Only fully declared answers are kept: the others take their types from
    // each open's first row.
    if (const auto& d = Raw.Described; d && d->RowIdCol == RowIdCol && d->Live == Live &&
                                       d->Reprepares == Raw.Reprepares() && d->Table == Cur.Table) {
        Cur.Columns = d->Columns;
        Cur.ResultCol = d->ResultCol;
        return;
    }
    Raw.Described.reset();
    // Result columns: names, types from the declared type of the column read
    // (or from the first row's value for expressions).
    for (int i = 0; i < Raw.ColumnCount(); ++i) {
        if (i == RowIdCol) continue;
        dbi::TColumn c;
        c.Name = Raw.ColumnName(i);
        String decl = Raw.ColumnDeclType(i);
        if (!decl.empty()) {
            dbi::TypeFromDecl(decl, c.Type, c.Size, c.Store);
        } else {
            // Stands in for an expression until its first value is seen, and remains when there is
            // no row or that value is NULL or text.
            c.Type = ftWideString;
            c.Size = 255;
            c.Store = dbi::TStore::Text;
        }
        String origin = Raw.ColumnOrigin(i);
        // A column can be written only if it comes straight from the live table. In "SELECT a, a +
        // 1 FROM t" the first keeps its origin and the second becomes read-only.
        if (Live && !origin.empty() && SameName(Raw.ColumnTable(i), Cur.Table)) {
            c.Origin = origin;
            c.Ident = dbi::QuoteIdent(origin);
        } else {
            c.ReadOnly = true;
        }
        Cur.Columns.push_back(c);
        // The rowid is left out of Columns, so positions shift: with it at 0, fields 0 and 1 read
        // result columns 1 and 2.
        Cur.ResultCol.push_back(i);
    }
    // Expressions take their type from their first value; when every column
    // declares its type the statement is not stepped here (a step and a
    // rewind cost a read transaction of their own).
    Boolean typed = true;
    for (size_t k = 0; k < Cur.Columns.size(); ++k) typed = typed && !Raw.ColumnDeclType(Cur.ResultCol[k]).empty();
    if (!typed && Raw.Step()) {
        for (size_t k = 0; k < Cur.Columns.size(); ++k) {
            dbi::TColumn& c = Cur.Columns[k];
            if (!Raw.ColumnDeclType(Cur.ResultCol[k]).empty()) continue;
            switch (Raw.ColumnType(Cur.ResultCol[k])) {
            case dbi::colInteger: c.Type = ftLargeint; c.Size = 0; c.Store = dbi::TStore::Int; break;
            case dbi::colFloat: c.Type = ftFloat; c.Size = 0; c.Store = dbi::TStore::Float; break;
            case dbi::colBlob: c.Type = ftBlob; c.Size = 0; c.Store = dbi::TStore::Blob; break;
            default: break;
            }
        }
    }
    if (!typed) {
        // The row stepped to above would otherwise be lost to the cursor. Returning here also
        // keeps data-dependent types out of the stored description.
        Raw.Rewind();
        return;
    }
    auto d = std::make_unique<TStmt::TDescription>();
    d->RowIdCol = RowIdCol;
    d->Live = Live;
    d->Table = Cur.Table;
    // Saved to be compared on the next open: a changed count means the columns may differ and have
    // to be described again.
    d->Reprepares = Raw.Reprepares();
    d->Columns = Cur.Columns;
    d->ResultCol = Cur.ResultCol;
    Raw.Described = std::move(d);
}

} // namespace dbi

hDBICur TQuery::CreateHandle() {
    Integer rowid = -1;
    std::string base;
    auto stmt = PrepareStatement(rowid, base);
    if (stmt->ColumnCount() == 0) dbi::RaiseEngine(DBIERR_QRYEMPTY, u"The statement answers no records: use ExecSQL.");
    // Having columns is not enough: INSERT ... RETURNING has them too, yet it writes.
    if (!stmt->IsReadOnly()) dbi::RaiseEngine(DBIERR_QRYSYNTAX, u"Only a SELECT statement opens: use ExecSQL.");
    // Ownership moves into the cursor on the next line; this pointer still reaches the statement
    // for DescribeAnswer.
    dbi::TStmt* raw = stmt.get();
    auto cur = std::make_unique<dbi::TQueryCursor>(GetDatabase()->GetHandle(), std::move(stmt), rowid, FUniDirectional);
    Boolean live = rowid >= 0;
    String liveTable;
    if (live) {
        String schema;
        size_t dummy = 0;
        // Parsed again because PrepareStatement returns the table only as an SQL reference, while
        // the cursor needs schema and name apart.
        liveTable = SingleTableOf(FText, dummy);
        dbi::SplitTableName(GetDatabase()->GetHandle(), liveTable, schema, cur->Table);
        cur->Schema = schema;
    }
    dbi::DescribeAnswer(*cur, *raw, rowid, live);
    if (live) {
        cur->Base = base;
        // On a read-only database the cursor is not live, even though its rowid column is there.
        cur->Live = !GetDatabase()->GetHandle()->ReadOnly;
    }
    FLive = live;
    FLiveTable = live ? liveTable : String();
    FPrepared = true;
    // The handle now owns the cursor.
    return reinterpret_cast<hDBICur>(cur.release());
}

void TQuery::ExecSQL() {
    CheckInactive();
    TDatabase* db = OpenDatabase();
    try {
        Integer rowid;
        std::string base;
        // Live mode is switched off so that the text runs exactly as written, without a rowid
        // column. Both ways out restore the setting.
        Boolean keep = FRequestLive;
        FRequestLive = false;
        // Declared inside the try block, so the statement is destroyed before either CloseDatabase
        // call runs.
        std::unique_ptr<dbi::TStmt> s;
        try {
            s = PrepareStatement(rowid, base);
        } catch (...) {
            FRequestLive = keep;
            throw;
        }
        FRequestLive = keep;
        Integer n = 0;
        dbi::InSavepoint(db->GetHandle(), [&] { n = s->Exec(); });
        // A read-only statement reports 0 rows, whatever Exec returned.
        FRowsAffected = s->IsReadOnly() ? 0 : n;
    } catch (...) {
        CloseDatabase();
        throw;
    }
    CloseDatabase();
}

void TQuery::Notification(TComponent* AComponent, TOperation Operation) {
    TDBDataSet::Notification(AComponent, Operation);
    // The source is being destroyed, so the link has to let go of it.
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
}

// ---------------------------------------------------------------- stored procedures

namespace {

struct TProcDef {
    TStoredProcBody Body;
    std::vector<std::tuple<String, TFieldType, TParamType>> Params;
};

std::map<String, TProcDef>& Procs() {
    // Built on first use, so procedures can also be registered from static initialisers of other
    // source files.
    static std::map<String, TProcDef> procs;
    return procs;
}

// Makes names independent of case: "GetTotal" and "GETTOTAL" share one entry.
String Key(const String& Name) { return UpperCase(Name); }

} // namespace

void RegisterStoredProc(const String& Name, TStoredProcBody Body,
                        const std::vector<std::tuple<String, TFieldType, TParamType>>& ParamDefs) {
    if (Name.empty() || !Body) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"A procedure needs a name and a body.");
    // Registering a name again replaces the earlier body and definitions. Components that already
    // hold the name keep their present parameters but run the new body.
    Procs()[Key(Name)] = TProcDef{std::move(Body), ParamDefs};
}

void UnregisterStoredProc(const String& Name) { Procs().erase(Key(Name)); }
void UnregisterAllStoredProcs() { Procs().clear(); }

void GetStoredProcNames(TStrings* List) {
    List->Clear();
    // The names come out sorted and in upper case, as the keys are stored.
    for (const auto& [k, v] : Procs()) List->Add(k);
}

TStoredProc::TStoredProc(TComponent* AOwner) : TDBDataSet(AOwner), FParams(std::make_unique<TParams>(this)) {}

TStoredProc::~TStoredProc() {
    Destroying();
    try {
        Close();
    } catch (...) {
    }
}

void TStoredProc::SetStoredProcName(const String& Value) {
    CheckInactive();
    // Setting the same name again keeps the parameters and their values.
    if (Value == FProcName) return;
    FProcName = Value;
    FPrepared = false;
    FParams->Clear();
    auto it = Procs().find(Key(Value));
    // For a name not registered, such as a view's, the list stays empty and the caller adds the
    // parameters to filter by.
    if (it != Procs().end())
        for (const auto& [n, t, k] : it->second.Params) FParams->CreateParam(t, n, k);
}

void TStoredProc::SetParams(TParams* Value) { FParams->Assign(Value); }

void TStoredProc::SetPrepared(Boolean Value) {
    if (Value)
        Prepare();
    else
        UnPrepare();
}

// Only checks that the procedure or view exists; the body does not run.
void TStoredProc::Prepare() {
    auto it = Procs().find(Key(FProcName));
    if (it == Procs().end()) {
        // A view of that name serves as a procedure without parameters of
        // its own: its input parameters filter its columns.
        TDatabase* db = OpenDatabase();
        Boolean exists = dbi::TableExists(db->GetHandle(), FProcName);
        if (!GetActive()) CloseDatabase();
        if (!exists) dbi::RaiseEngine(DBIERR_NOSUCHPROC, FProcName);
    }
    FPrepared = true;
}

// Returns the text to open, which may be empty. A registered procedure wins over a view of the
// same name. The database has to be open already, as its handle is used here.
String TStoredProc::Run() {
    if (FProcName.empty()) dbi::RaiseEngine(DBIERR_NOSUCHPROC, u"No procedure name given.");
    auto it = Procs().find(Key(FProcName));
    TDatabase* db = GetDatabase();
    if (it == Procs().end()) {
        if (!dbi::TableExists(db->GetHandle(), FProcName)) dbi::RaiseEngine(DBIERR_NOSUCHPROC, FProcName);
        String text = u"SELECT * FROM " + Utf8ToString(dbi::TableRef(db->GetHandle(), FProcName, true));
        String where;
        for (Integer i = 0; i < FParams->GetCount(); ++i) {
            TParam* p = FParams->GetItems(i);
            // Output and result parameters carry values out, so they do not filter. Input
            // parameters A and B give a WHERE on column A = :A AND column B = :B; the values are
            // bound later, by CreateHandle.
            if (p->GetParamType() == ptOutput || p->GetParamType() == ptResult) continue;
            where += (where.empty() ? u" WHERE " : u" AND ") + Utf8ToString(dbi::QuoteIdent(p->GetName())) + u" = :" +
                     p->GetName();
        }
        return text + where;
    }
    String answer;
    // The body's writes are one change: all of them or none.
    dbi::InSavepoint(db->GetHandle(), [&] { answer = it->second.Body(db, FParams.get()); });
    return answer;
}

hDBICur TStoredProc::CreateHandle() {
    // Each open runs the body again, writes included. Its savepoint has ended before the returned
    // text is prepared, so an error in that text does not undo those writes.
    String text = Run();
    if (Trim(text).empty()) dbi::RaiseEngine(DBIERR_QRYEMPTY, u"The procedure answers no records: use ExecProc.");
    std::vector<String> names;
    String sql = ParamText(text, names);
    hDBIDb h = GetDatabase()->GetHandle();
    auto stmt = std::make_unique<dbi::TStmt>(h, StringToUtf8(sql));
    for (size_t i = 0; i < names.size(); ++i) {
        TParam* p = FParams->FindParam(names[i]);
        if (!p) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"No value for parameter '" + names[i] + u"'.");
        stmt->BindVariant(static_cast<int>(i + 1), p->GetValue());
    }
    dbi::TStmt* raw = stmt.get();
    // -1 means no rowid column: the answer of a procedure is never live, and each column below is
    // marked read-only.
    auto cur = std::make_unique<dbi::TQueryCursor>(h, std::move(stmt), -1, false);
    for (int i = 0; i < raw->ColumnCount(); ++i) {
        dbi::TColumn c;
        c.Name = raw->ColumnName(i);
        String decl = raw->ColumnDeclType(i);
        if (!decl.empty()) {
            dbi::TypeFromDecl(decl, c.Type, c.Size, c.Store);
        } else {
            // Unlike DescribeAnswer, this takes no type from the first row, so expressions stay
            // text.
            c.Type = ftWideString;
            c.Size = 255;
            c.Store = dbi::TStore::Text;
        }
        c.ReadOnly = true;
        cur->Columns.push_back(c);
        cur->ResultCol.push_back(i);
    }
    FPrepared = true;
    return reinterpret_cast<hDBICur>(cur.release());
}

void TStoredProc::ExecProc() {
    CheckInactive();
    OpenDatabase();
    try {
        // The returned text is dropped. For a view this means nothing is read, only its existence
        // is checked.
        Run();
    } catch (...) {
        CloseDatabase();
        throw;
    }
    CloseDatabase();
}

} // namespace velmora
