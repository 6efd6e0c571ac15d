// The engine's cursors: a seeking cursor over a table in index order, and a
// cursor over a statement's answer.
#include "platform/dbengine/engine_internal.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>

namespace velmora::dbi {

// ---------------------------------------------------------------- table cursor

namespace {

Integer CompareValues(const TColumn& C, const TValue& A, const TValue& B, Boolean NoCase) {
    if (A.Null || B.Null) return A.Null == B.Null ? 0 : A.Null ? -1 : 1;
    switch (C.Store) {
    case TStore::Int:
    case TStore::Bool:
        return A.I < B.I ? -1 : A.I > B.I ? 1 : 0;
    case TStore::Float:
    case TStore::Date:
    case TStore::Time:
    case TStore::DateTime:
        return A.D < B.D ? -1 : A.D > B.D ? 1 : 0;
    case TStore::Text: {
        const String& as = A.Str();
        const String& bs = B.Str();
        if (!NoCase) return as < bs ? -1 : as > bs ? 1 : 0;
        // NOCASE folds ASCII letters only, as SQLite does.
        size_t n = std::min(as.size(), bs.size());
        for (size_t i = 0; i < n; ++i) {
            Char a = as[i], b = bs[i];
            if (a >= u'A' && a <= u'Z') a = Char(a + 32);
            if (b >= u'A' && b <= u'Z') b = Char(b + 32);
            if (a != b) return a < b ? -1 : 1;
        }
        return as.size() < bs.size() ? -1 : as.size() > bs.size() ? 1 : 0;
    }
    default: {
        if (!NoCase) return A.Y < B.Y ? -1 : A.Y > B.Y ? 1 : 0;
        size_t n = std::min(A.Y.size(), B.Y.size());
        for (size_t i = 0; i < n; ++i) {
            Byte a = A.Y[i], b = B.Y[i];
            if (a >= 'A' && a <= 'Z') a = Byte(a + 32);
            if (b >= 'A' && b <= 'Z') b = Byte(b + 32);
            if (a != b) return a < b ? -1 : 1;
        }
        return A.Y.size() < B.Y.size() ? -1 : A.Y.size() > B.Y.size() ? 1 : 0;
    }
    }
}

} // namespace

TTableCursor::TTableCursor(hDBIDb ADb, const String& TableName) : TCursor(ADb) {
    FTable = TableRef(ADb, TableName, true);
    Base = FTable;
    SplitTableName(ADb, TableName, Schema, Table);
    Live = !ADb->ReadOnly;
    TStmt info(ADb, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?, ?) ORDER BY cid");
    info.BindText(1, Table);
    info.BindText(2, Schema);
    std::vector<std::pair<String, Integer>> pks;
    std::vector<String> decls;
    while (info.Step()) {
        decls.push_back(UpperCase(Trim(info.ColumnText(1))));
        TColumn c;
        c.Name = info.ColumnText(0);
        c.Origin = c.Name;
        c.Ident = QuoteIdent(c.Name);
        TypeFromDecl(info.ColumnText(1), c.Type, c.Size, c.Store);
        c.Required = info.ColumnInt(2) != 0;
        Columns.push_back(c);
        if (info.ColumnInt(3) > 0) pks.emplace_back(c.Name, static_cast<Integer>(Columns.size() - 1));
    }
    if (Columns.empty()) RaiseEngine(DBIERR_NOSUCHTABLE, TableName);
    // An AUTOINCREMENT key is the engine's to fill.
    if (pks.size() == 1) {
        TColumn& c = Columns[static_cast<size_t>(pks[0].second)];
        // AUTOINCREMENT shows only in the table's text.
        TStmt sql(ADb, "SELECT sql FROM " + QuoteIdent(Schema) + ".sqlite_master WHERE name = ? COLLATE NOCASE");
        sql.BindText(1, Table);
        if (c.Store == TStore::Int && sql.Step() && Pos(u"AUTOINCREMENT", UpperCase(sql.ColumnText(0))) > 0)
            c.Type = ftAutoInc;
        if (c.Type == ftAutoInc) c.Required = false;
        // Only a column declared exactly INTEGER is the rowid itself.
        c.RowIdAlias = decls[static_cast<size_t>(pks[0].second)] == u"INTEGER" ||
                       StartsText(u"INTEGER PRIMARY", decls[static_cast<size_t>(pks[0].second)]) ||
                       c.Type == ftAutoInc;
    }
}

TTableCursor::~TTableCursor() = default;

void TTableCursor::Reconfigure() {
    DropScan();
    FCount = -1;
    FPos = posBegin;
    // Order fields are read with every record, blobs or not: the cursor
    // seeks by their values.
    Eager.assign(Columns.size(), 0);
    for (const TOrderField& f : Order) Eager[static_cast<size_t>(f.Col)] = 1;
}

void TTableCursor::DropScan() {
    // A statement left on a row keeps its read snapshot: reset it, so the
    // next read sees what other connections committed.
    for (TScanPart& p : FParts)
        if (p.Stmt) p.Stmt->Reset();
    FParts.clear();
    FPart = 0;
}

void TTableCursor::Changed() {
    DropScan();
    FCount = -1;
    FCurValid = false;
}

void TTableCursor::Remember(const TRecord& R) {
    FCur.CopyFrom(R);
    FCurValid = FPos == posOn && FRowId == R.RowId;
    FCurGeneration = Db->Generation;
}

std::string TTableCursor::ColExpr(const TOrderField& F) const {
    if (F.Col < 0) return "rowid";
    std::string e = Columns[static_cast<size_t>(F.Col)].Ident;
    if (F.NoCase) e += " COLLATE NOCASE";
    return e;
}

void TTableCursor::KeyCond(const std::vector<const TValue*>& K, size_t N, Boolean Greater, Boolean OrEqual,
                           TCond& C) const {
    // The order is Order then rowid; K holds values for its first N parts.
    std::vector<TOrderField> parts(Order.begin(), Order.end());
    parts.push_back(TOrderField{-1, false, false});
    auto nullable = [&](const TOrderField& F) {
        return F.Col >= 0 && !Columns[static_cast<size_t>(F.Col)].Required;
    };
    std::string sql = "(";
    Boolean firstOr = true;
    auto addOr = [&](const std::string& term) {
        if (!firstOr) sql += " OR ";
        sql += "(" + term + ")";
        firstOr = false;
    };
    if (N == 0) {
        if (OrEqual) addOr("1");
    }
    // Term i: the first i parts equal, part i beyond the key's (or, for the
    // last part with OrEqual, at it or beyond: one range an index can seek).
    for (size_t i = 0; i < N; ++i) {
        std::string term;
        for (size_t j = 0; j < i; ++j) {
            if (!term.empty()) term += " AND ";
            if (K[j]->Null) {
                term += ColExpr(parts[j]) + " IS NULL";
            } else {
                term += ColExpr(parts[j]) + " = ?";
                C.Params.emplace_back(K[j], parts[j].Col);
            }
        }
        const TOrderField& f = parts[i];
        Boolean bigger = Greater != f.Desc; // in raw values
        Boolean orEqual = OrEqual && i + 1 == N;
        std::string e = ColExpr(f), cond;
        if (K[i]->Null) {
            if (bigger)
                cond = orEqual ? "1" : e + " IS NOT NULL";
            else
                cond = orEqual ? e + " IS NULL" : "0";
        } else {
            C.Params.emplace_back(K[i], f.Col);
            if (bigger)
                cond = e + (orEqual ? " >= ?" : " > ?");
            else if (nullable(f))
                cond = "(" + e + (orEqual ? " <= ?" : " < ?") + " OR " + e + " IS NULL)";
            else
                cond = e + (orEqual ? " <= ?" : " < ?");
        }
        if (!term.empty()) term += " AND ";
        term += cond;
        addOr(term);
    }
    if (firstOr) sql += "0";
    sql += ")";
    C.Sql += C.Sql.empty() ? sql : " AND " + sql;
}

void TTableCursor::BaseCond(TCond& C) const {
    if (!Where.empty()) {
        C.Sql = "(" + Where + ")";
        for (const auto& w : WhereValues) C.Params.emplace_back(&w.second, w.first);
    }
    auto rangePart = [&](const TKey& K, Boolean Low) {
        size_t n = static_cast<size_t>(std::min<Integer>(K.Fields, static_cast<Integer>(Order.size())));
        if (n == 0) return;
        std::vector<const TValue*> k;
        for (size_t i = 0; i < n; ++i) k.push_back(&K.V[i]);
        // At or after the start, at or before the end (over the key's
        // leading fields only). A bound of several fields in one direction
        // is one row-value comparison, which an index can seek; it leaves
        // out rows with nulls in those fields, right for a bound they fall
        // before and for fields that hold no nulls.
        Boolean rowForm = n >= 2;
        for (size_t i = 0; rowForm && i < n; ++i) {
            const TOrderField& f = Order[i];
            Boolean bigger = Low != f.Desc;
            if (K.V[i].Null || f.Desc != Order[0].Desc ||
                (!bigger && !Columns[static_cast<size_t>(f.Col)].Required))
                rowForm = false;
        }
        if (!rowForm) {
            KeyCond(k, n, Low, !K.Exclusive, C);
            return;
        }
        Boolean bigger = Low != Order[0].Desc;
        std::string lhs, rhs;
        for (size_t i = 0; i < n; ++i) {
            lhs += (i ? ", " : "") + ColExpr(Order[i]);
            rhs += i ? ", ?" : "?";
            C.Params.emplace_back(&K.V[i], Order[i].Col);
        }
        std::string op = bigger ? (K.Exclusive ? " > " : " >= ") : (K.Exclusive ? " < " : " <= ");
        C.Sql += (C.Sql.empty() ? "" : " AND ") + ("(" + lhs + ")" + op + "(" + rhs + ")");
    };
    if (HasLow) rangePart(Low, true);
    if (HasHigh) rangePart(High, false);
}

int TTableCursor::Bind(TStmt& S, const TCond& C) const {
    int i = 1;
    for (const auto& [value, col] : C.Params) {
        if (col < 0)
            S.BindInt(i++, value->I);
        else
            BindValue(S, i++, Columns[static_cast<size_t>(col)], *value);
    }
    return i;
}

std::string TTableCursor::OrderBy(Boolean Reverse) const {
    std::string s;
    for (const TOrderField& f : Order) {
        s += ColExpr(f) + ((f.Desc != Reverse) ? " DESC, " : ", ");
    }
    s += Reverse ? "rowid DESC" : "rowid";
    return s;
}

void TTableCursor::KeyOf(const TRecord& R, std::vector<TValue>& K) const {
    // In place: the key's strings keep their room from record to record.
    if (K.size() != Order.size() + 1) K.resize(Order.size() + 1);
    for (size_t i = 0; i < Order.size(); ++i) K[i].CopyFrom(R.V[static_cast<size_t>(Order[i].Col)]);
    TValue& r = K.back();
    r.Null = false;
    r.I = R.RowId;
}

// Moving on from a record is a sequence of plain index ranges rather than
// one condition joined by OR (which SQLite cannot walk through an index):
// forwards from (a, b, rowid) it is "a = ? AND b = ? AND rowid > ?", then
// "a = ? AND b > ?", then "a > ?", each in index order; a range that has to
// take in the nulls of its field takes them as a part of its own, where the
// order puts them.
void TTableCursor::StartScan(Boolean Forward) {
    DropScan();
    FScanKey = FKey;
    BuildScan(Forward, FPos == posOn ? FScanKey.size() : 0, false);
}

// The parts over the first N parts of the order (rowid last) from FScanKey;
// Inclusive takes in the key itself.
void TTableCursor::BuildScan(Boolean Forward, size_t N, Boolean Inclusive) {
    FScanForward = Forward;
    FScanGeneration = Db->Generation;
    FParts.clear();
    FPart = 0;
    TCond base;
    BaseCond(base);
    auto addPart = [&](const std::string& Cond, std::vector<std::pair<const TValue*, Integer>> Params) {
        TScanPart p;
        std::string where = base.Sql;
        if (!Cond.empty()) where += (where.empty() ? "" : " AND ") + Cond;
        p.Sql = "SELECT " + SelectList() + " FROM " + FTable + (where.empty() ? "" : " WHERE " + where) +
                " ORDER BY " + OrderBy(!Forward);
        p.Params = base.Params;
        for (const auto& x : Params) p.Params.push_back(x);
        FParts.push_back(std::move(p));
    };
    if (N == 0) {
        addPart(std::string(), {});
        return;
    }
    std::vector<TOrderField> parts(Order.begin(), Order.end());
    parts.push_back(TOrderField{-1, false, false});
    for (size_t n = N; n-- > 0;) {
        Boolean orEqual = Inclusive && n + 1 == N;
        std::string prefix;
        std::vector<std::pair<const TValue*, Integer>> params;
        for (size_t j = 0; j < n; ++j) {
            if (!prefix.empty()) prefix += " AND ";
            if (FScanKey[j].Null) {
                prefix += ColExpr(parts[j]) + " IS NULL";
            } else {
                prefix += ColExpr(parts[j]) + " = ?";
                params.emplace_back(&FScanKey[j], parts[j].Col);
            }
        }
        const TOrderField& f = parts[n];
        const TValue& v = FScanKey[n];
        Boolean bigger = Forward != f.Desc; // in raw values
        std::string e = ColExpr(f);
        auto joined = [&](const std::string& c) { return prefix.empty() ? c : prefix + " AND " + c; };
        Boolean nullable = f.Col >= 0 && !Columns[static_cast<size_t>(f.Col)].Required;
        if (v.Null) {
            if (orEqual && !bigger) addPart(joined(e + " IS NULL"), params);
            else if (orEqual) addPart(prefix, params); // null and everything above it
            else if (bigger) addPart(joined(e + " IS NOT NULL"), params);
        } else if (bigger) {
            auto p = params;
            p.emplace_back(&v, f.Col);
            addPart(joined(e + (orEqual ? " >= ?" : " > ?")), p);
        } else {
            auto p = params;
            p.emplace_back(&v, f.Col);
            addPart(joined(e + (orEqual ? " <= ?" : " < ?")), p);
            if (nullable) addPart(joined(e + " IS NULL"), params);
        }
    }
}

TStmt* TTableCursor::OpenPart() {
    while (FPart < FParts.size()) {
        TScanPart& p = FParts[FPart];
        if (!p.Stmt) {
            p.Stmt = &Cached(p.Sql);
            TCond c;
            c.Params = p.Params;
            Bind(*p.Stmt, c);
        }
        return p.Stmt;
    }
    return nullptr;
}

TGetResult TTableCursor::Step(Boolean Forward, TRecord& R) {
    if ((Forward && FPos == posEnd) || (!Forward && FPos == posBegin)) return Forward ? grEOF : grBOF;
    if (FParts.empty() || FScanForward != Forward || FScanGeneration != Db->Generation) StartScan(Forward);
    TStmt* st = nullptr;
    for (;;) {
        st = OpenPart();
        if (!st) {
            DropScan();
            FPos = Forward ? posEnd : posBegin;
            return Forward ? grEOF : grBOF;
        }
        if (st->Step()) break;
        st->Reset();
        FParts[FPart].Stmt = nullptr;
        ++FPart;
    }
    if (R.V.size() != Columns.size()) R.V.assign(Columns.size(), TValue());
    ReadSelected(*st, R);
    R.Flag = bfCurrent;
    FCurValid = false;
    FPos = posOn;
    FRowId = R.RowId;
    KeyOf(R, FKey);
    return grOK;
}

void TTableCursor::SetToBegin() {
    DropScan();
    FPos = posBegin;
}

void TTableCursor::SetToEnd() {
    DropScan();
    FPos = posEnd;
}

TGetResult TTableCursor::GetNext(TRecord& R) { return Step(true, R); }
TGetResult TTableCursor::GetPrior(TRecord& R) { return Step(false, R); }

TGetResult TTableCursor::GetCurrent(TRecord& R) {
    if (FPos != posOn) return FPos == posBegin ? grBOF : grEOF;
    if (FCurValid && FCur.RowId == FRowId && FCurGeneration == Db->Generation) {
        // Used once: the record moves out rather than being copied (its
        // values trade places with the buffer's, which keep their room).
        R.V.swap(FCur.V);
        std::swap(R.RowId, FCur.RowId);
        std::swap(R.Pos, FCur.Pos);
        std::swap(R.Flag, FCur.Flag);
        FCurValid = false;
        return grOK;
    }
    TRecord r;
    if (!Find(FRowId, r)) return grError;
    R = std::move(r);
    return grOK;
}

void TTableCursor::SetToRecord(const TRecord& R) {
    if (FPos == posOn && FRowId == R.RowId) return;
    FCurValid = false;
    DropScan();
    FPos = posOn;
    FRowId = R.RowId;
    KeyOf(R, FKey);
}

Boolean TTableCursor::Find(Int64 RowId, TRecord& R) {
    TCond c;
    BaseCond(c);
    std::string sql = "SELECT " + SelectList() + " FROM " + FTable + " WHERE " + (c.Sql.empty() ? "" : c.Sql + " AND ") +
                      "rowid = ?";
    TStmt& s = Cached(sql);
    int i = Bind(s, c);
    s.BindInt(i, RowId);
    if (!s.Step()) return false;
    R.V.assign(Columns.size(), TValue());
    ReadSelected(s, R);
    R.Flag = bfCurrent;
    s.Reset();
    return true;
}

Boolean TTableCursor::SeekKey(const TKey& Key, TRecord& R) {
    // A forward scan from the key (taking it in unless exclusive): its first
    // record is the one sought, and moving on continues the same scan.
    size_t n = static_cast<size_t>(std::min<Integer>(Key.Fields, static_cast<Integer>(Order.size())));
    DropScan();
    FScanKey.assign(Key.V.begin(), Key.V.begin() + static_cast<std::ptrdiff_t>(n));
    BuildScan(true, n, !Key.Exclusive);
    FPos = posOn;
    if (Step(true, R) != grOK) return false;
    Remember(R);
    return true;
}

Integer TTableCursor::CompareKey(const TRecord& R, const TKey& Key) const {
    size_t n = static_cast<size_t>(std::min<Integer>(Key.Fields, static_cast<Integer>(Order.size())));
    for (size_t i = 0; i < n; ++i) {
        const TOrderField& f = Order[i];
        const TColumn& c = Columns[static_cast<size_t>(f.Col)];
        Integer r = CompareValues(c, R.V[static_cast<size_t>(f.Col)], Key.V[i], f.NoCase || c.Store != TStore::Text ? f.NoCase : false);
        if (r != 0) return f.Desc ? -r : r;
    }
    return 0;
}

void TTableCursor::KeyFromVariants(const std::vector<Variant>& Values, TKey& Key) const {
    if (Values.size() > Order.size())
        RaiseEngine(DBIERR_INVALIDPARAM, u"More key values than index fields.");
    Key.V.assign(Order.size(), TValue());
    Key.Fields = static_cast<Integer>(Values.size());
    for (size_t i = 0; i < Values.size(); ++i)
        VariantToValue(Columns[static_cast<size_t>(Order[i].Col)], Values[i], Key.V[i]);
}

Integer TTableCursor::RecordCount() {
    // Asked at every paint of a grid: counted once per state of the file as
    // this connection sees it.
    if (FCount >= 0 && FCountGeneration == Db->Generation) return FCount;
    TCond c;
    BaseCond(c);
    TStmt& s = Cached("SELECT count(*) FROM " + FTable + (c.Sql.empty() ? "" : " WHERE " + c.Sql));
    Bind(s, c);
    s.Step();
    Integer n = static_cast<Integer>(s.ColumnInt(0));
    s.Reset();
    FCount = n;
    FCountGeneration = Db->Generation;
    return n;
}

Integer TTableCursor::SeqNo() {
    if (FPos != posOn) return -1;
    TCond c;
    BaseCond(c);
    std::vector<const TValue*> k;
    for (const TValue& v : FKey) k.push_back(&v);
    KeyCond(k, k.size(), false, false, c);
    TStmt& s = Cached("SELECT count(*) FROM " + FTable + " WHERE " + c.Sql);
    Bind(s, c);
    s.Step();
    Integer n = static_cast<Integer>(s.ColumnInt(0));
    s.Reset();
    return n + 1;
}

Boolean TTableCursor::SetToSeqNo(Integer Value) {
    if (Value < 1) return false;
    TCond c;
    BaseCond(c);
    TStmt& s = Cached("SELECT " + SelectList() + " FROM " + FTable + (c.Sql.empty() ? "" : " WHERE " + c.Sql) +
                      " ORDER BY " + OrderBy(false) + " LIMIT 1 OFFSET ?");
    int i = Bind(s, c);
    s.BindInt(i, Value - 1);
    if (!s.Step()) return false;
    TRecord r;
    r.V.assign(Columns.size(), TValue());
    ReadSelected(s, r);
    s.Reset();
    DropScan();
    FPos = posOn;
    FRowId = r.RowId;
    KeyOf(r, FKey);
    return true;
}

Boolean TTableCursor::SetToBookmark(const TBookmark& B) {
    if (B.size() != 8) return false;
    Int64 id;
    std::memcpy(&id, B.data(), 8);
    TRecord r;
    if (!Find(id, r)) return false;
    SetToRecord(r);
    return true;
}

Integer TTableCursor::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
    if (A.size() != 8 || B.size() != 8) return CMPNotComparable;
    if (A == B) return CMPEql;
    // In index order: compare the two records' keys, then their rowids.
    auto* self = const_cast<TTableCursor*>(this);
    Int64 a, b;
    std::memcpy(&a, A.data(), 8);
    std::memcpy(&b, B.data(), 8);
    TRecord ra, rb;
    if (!self->ReadRowById(a, ra) || !self->ReadRowById(b, rb)) return CMPNotComparable;
    TKey kb;
    kb.Fields = static_cast<Integer>(Order.size());
    for (const TOrderField& f : Order) kb.V.push_back(rb.V[static_cast<size_t>(f.Col)]);
    Integer r = CompareKey(ra, kb);
    if (r == 0) r = a < b ? -1 : 1;
    return r < 0 ? CMPLess : CMPGtr;
}

Boolean TTableCursor::ReadRowById(Int64 RowId, TRecord& R) {
    R.V.assign(Columns.size(), TValue());
    R.RowId = RowId;
    return ReadRow(R);
}

// ---------------------------------------------------------------- query cursor

TQueryCursor::TQueryCursor(hDBIDb ADb, std::unique_ptr<TStmt> Stmt, Integer RowIdCol, Boolean UniDirectional)
    : TCursor(ADb), FStmt(std::move(Stmt)), FRowIdCol(RowIdCol), FUni(UniDirectional), FGeneration(ADb->Generation) {}

TQueryCursor::~TQueryCursor() { ReturnStatement(std::move(FStmt)); }

Boolean TQueryCursor::FetchOne() {
    if (FDone) return false;
    if (FGeneration != Db->Generation) {
        // A write on the connection may have reset the statement: run it
        // again and pass over the rows already read.
        FGeneration = Db->Generation;
        if (FFetched > 0) {
            FStmt->Rewind();
            for (Int64 i = 0; i < FFetched; ++i)
                if (!FStmt->Step()) {
                    FDone = true;
                    return false;
                }
        }
    }
    if (!FStmt->Step()) {
        FDone = true;
        return false;
    }
    TRecord r;
    r.V.assign(Columns.size(), TValue());
    for (size_t i = 0; i < Columns.size(); ++i) ReadValue(*FStmt, ResultCol[i], Columns[i], r.V[i]);
    r.RowId = FRowIdCol >= 0 ? FStmt->ColumnInt(FRowIdCol) : 0;
    ++FFetched;
    if (FUni) {
        r.Pos = FFetched - 1;
        FUniRow = std::move(r);
    } else {
        r.Pos = static_cast<Int64>(FRows.size());
        FRows.push_back(std::move(r));
    }
    return true;
}

void TQueryCursor::SetToBegin() {
    if (FUni && FFetched > 0) {
        // A one-way answer starts again from the top.
        FStmt->Rewind();
        FDone = false;
        FFetched = 0;
    }
    FPos = -1;
}

void TQueryCursor::SetToEnd() {
    if (!FUni) {
        while (FetchOne()) {
        }
        FPos = static_cast<Int64>(FRows.size());
    } else {
        while (FetchOne()) {
        }
        FPos = FFetched;
    }
}

TGetResult TQueryCursor::GetNext(TRecord& R) {
    if (FUni) {
        if (!FetchOne()) {
            FPos = FFetched;
            return grEOF;
        }
        FPos = FFetched - 1;
        R = FUniRow;
        return grOK;
    }
    if (FPos + 1 >= static_cast<Int64>(FRows.size()) && !FetchOne()) {
        FPos = static_cast<Int64>(FRows.size());
        return grEOF;
    }
    ++FPos;
    R = FRows[static_cast<size_t>(FPos)];
    R.Flag = bfCurrent;
    return grOK;
}

TGetResult TQueryCursor::GetPrior(TRecord& R) {
    if (FUni) {
        if (FPos < FFetched && FPos >= 0 && FUniRow.Pos == FPos - 1) {
            --FPos;
            R = FUniRow;
            return grOK;
        }
        FPos = -1;
        return grBOF;
    }
    if (FPos <= 0) {
        FPos = -1;
        return grBOF;
    }
    --FPos;
    if (FPos >= static_cast<Int64>(FRows.size())) FPos = static_cast<Int64>(FRows.size()) - 1;
    R = FRows[static_cast<size_t>(FPos)];
    R.Flag = bfCurrent;
    return grOK;
}

TGetResult TQueryCursor::GetCurrent(TRecord& R) {
    if (FUni) {
        if (FPos >= 0 && FUniRow.Pos == FPos) {
            R = FUniRow;
            return grOK;
        }
        return grError;
    }
    if (FPos < 0 || FPos >= static_cast<Int64>(FRows.size())) return grError;
    R = FRows[static_cast<size_t>(FPos)];
    R.Flag = bfCurrent;
    return grOK;
}

void TQueryCursor::SetToRecord(const TRecord& R) {
    if (R.Pos >= 0) FPos = R.Pos;
}

Integer TQueryCursor::RecordCount() {
    if (FUni) return static_cast<Integer>(FFetched);
    while (FetchOne()) {
    }
    return static_cast<Integer>(FRows.size());
}

Integer TQueryCursor::SeqNo() {
    if (FPos < 0 || (!FUni && FPos >= static_cast<Int64>(FRows.size()))) return -1;
    return static_cast<Integer>(FPos + 1);
}

Boolean TQueryCursor::SetToSeqNo(Integer Value) {
    if (FUni || Value < 1) return false;
    while (static_cast<Integer>(FRows.size()) < Value && FetchOne()) {
    }
    if (Value > static_cast<Integer>(FRows.size())) return false;
    FPos = Value - 1;
    return true;
}

TBookmark TQueryCursor::Bookmark(const TRecord& R) const {
    TBookmark b(8);
    std::memcpy(b.data(), &R.Pos, 8);
    return b;
}

Boolean TQueryCursor::SetToBookmark(const TBookmark& B) {
    if (B.size() != 8 || FUni) return false;
    Int64 p;
    std::memcpy(&p, B.data(), 8);
    if (p < 0 || p >= static_cast<Int64>(FRows.size())) return false;
    FPos = p;
    return true;
}

Integer TQueryCursor::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
    return TCursor::CompareBookmarks(A, B);
}

void TQueryCursor::Insert(TRecord& R) {
    // The answer is read to its end before the first write, so that the
    // written rows are not met again.
    while (FetchOne()) {
    }
    TCursor::Insert(R);
    // The new row joins the answer where it was inserted.
    Int64 at = R.Flag == bfEOF || FPos < 0 || FPos > static_cast<Int64>(FRows.size()) ? static_cast<Int64>(FRows.size())
                                                                                    : FPos;
    if (R.Flag == bfEOF) {
        while (FetchOne()) {
        }
        at = static_cast<Int64>(FRows.size());
    }
    R.Pos = at;
    R.Flag = bfCurrent;
    for (TValue& v : R.V) v.Changed = false;
    FRows.insert(FRows.begin() + at, R);
    for (size_t i = static_cast<size_t>(at); i < FRows.size(); ++i) FRows[i].Pos = static_cast<Int64>(i);
    FPos = at;
}

void TQueryCursor::Modify(TRecord& R) {
    while (FetchOne()) {
    }
    TCursor::Modify(R);
    for (TValue& v : R.V) v.Changed = false;
    if (R.Pos >= 0 && R.Pos < static_cast<Int64>(FRows.size())) FRows[static_cast<size_t>(R.Pos)] = R;
}

void TQueryCursor::Delete(const TRecord& R) {
    while (FetchOne()) {
    }
    TCursor::Delete(R);
    if (R.Pos >= 0 && R.Pos < static_cast<Int64>(FRows.size())) {
        FRows.erase(FRows.begin() + R.Pos);
        for (size_t i = static_cast<size_t>(R.Pos); i < FRows.size(); ++i) FRows[i].Pos = static_cast<Int64>(i);
        // The cursor stands in the deleted row's place: the next one is the
        // following row.
        FPos = R.Pos - 1;
    }
}

} // namespace velmora::dbi
