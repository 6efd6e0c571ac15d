// SQL through the engine's query on a fresh SQLite file: the input is an
// INSERT's values, then a statement and its parameters' values. Values
// given to parameters read back the same through a SELECT; a statement the
// engine refuses raises EDatabaseError, and whatever ran, the database
// answers queries afterwards. Statements that reach outside the file
// (ATTACH, VACUUM INTO), pragmas and unbounded generators are left out.
#include "fuzz/fuzz.h"

#include "platform/data/params.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace velmora;
using fuzz::Utf8;

namespace {

// Gives each input a new database file with one table, inserts a row through parameters and
// compares it, runs one free statement, then asks a fixed question of the same database. Values
// and Statement draw from one TFuzzInput in turn, so the order of their reads is the input format.
// The queries reach the database by using the file name as database name. Sessions are reset
// before the old file is removed, and again once the queries and their owner are gone.
const String& File() {
    static const String file = Utf8ToString(fuzz::WorkFolder() + "/query.db");
    return file;
}

// The caller holds the query although it also has an Owner; in the callers here the query is
// destroyed before that owner.
std::unique_ptr<TQuery> Query(TComponent* Owner, const String& Text) {
    auto q = std::make_unique<TQuery>(Owner);
    q->SetDatabaseName(File());
    q->GetSQL()->SetText(Text);
    return q;
}

// Searches the upper-cased text for substrings, so a word inside a literal, such as 'attached',
// also rules the statement out. The bracket in REPLACE( lets INSERT OR REPLACE INTO through.
Boolean Outside(const String& Sql) {
    const String upper = AnsiUpperCase(Sql);
    for (const char16_t* word : {u"ATTACH", u"VACUUM", u"PRAGMA", u"RECURSIVE", u"RANDOMBLOB", u"ZEROBLOB",
                                 u"LOAD_EXTENSION", u"REPLACE(", u"PRINTF", u"FORMAT("})
        if (upper.find(word) != String::npos) return true;
    return false;
}

// Shifting the bytes in, highest first, makes the value independent of the host's byte order: 3F
// F0 and six zero bytes give 1.0. NaN becomes 0.0 because it would not equal itself when Values
// compares the field.
Double TakeFloat(fuzz::TFuzzInput& In) {
    std::uint64_t bits = 0;
    for (Integer i = 0; i < 8; ++i) bits = bits << 8 | In.TakeByte();
    Double d;
    std::memcpy(&d, &bits, sizeof d);
    return std::isfinite(d) ? d : 0.0;
}

void Values(TComponent* Owner, fuzz::TFuzzInput& In) {
    const Integer n = In.TakeInt(-2147483647 - 1, 2147483647);
    const Int64 high = In.TakeInt(-2147483647 - 1, 2147483647);
    // Multiplies because high may be negative. The result cannot overflow: high -1 and low 5 give
    // -4294967291.
    const Int64 big = high * (Int64(1) << 32) + In.TakeInt(0, 2147483647);
    const Double f = TakeFloat(In);
    String s = In.TakeString();
    if (s.size() > 40) s.resize(40);
    auto ins = Query(Owner, u"INSERT INTO T (N, L, F, S) VALUES (:n, :l, :f, :s)");
    ins->ParamByName(u"n")->SetAsInteger(n);
    ins->ParamByName(u"l")->SetAsLargeInt(big);
    ins->ParamByName(u"f")->SetAsFloat(f);
    ins->ParamByName(u"s")->SetAsString(s);
    if (fuzz::Refused<EDatabaseError>([&] { ins->ExecSQL(); }, "INSERT")) return;
    // SQLite keeps last_insert_rowid per connection, so this finds the row only if both queries
    // share one.
    auto sel = Query(Owner, u"SELECT N, L, F, S FROM T WHERE rowid = last_insert_rowid()");
    sel->Open();
    VELMORA_FUZZ_CHECK(!sel->GetEof(), "the row inserted is not there");
    VELMORA_FUZZ_CHECK(sel->FieldByName(u"N")->GetAsInteger() == n, std::to_string(n));
    VELMORA_FUZZ_CHECK(sel->FieldByName(u"L")->GetAsLargeInt() == big, std::to_string(big));
    VELMORA_FUZZ_CHECK(sel->FieldByName(u"F")->GetAsFloat() == f, std::to_string(f));
    VELMORA_FUZZ_CHECK(sel->FieldByName(u"S")->GetAsString() == s,
                       Utf8(s) + " read back as " + Utf8(sel->FieldByName(u"S")->GetAsString()));
}

void Statement(TComponent* Owner, fuzz::TFuzzInput& In) {
    const String sql = In.TakeString();
    if (sql.size() > 2000 || Outside(sql)) return;
    auto q = Query(Owner, sql);
    // When the input runs out, the remaining parameters stay unassigned and the statement still
    // runs.
    for (Integer i = 0; i < q->GetParamCount() && !In.Empty(); ++i) {
        TParam* p = q->GetParams()->GetItems(i);
        switch (In.TakeByte() % 4) {
        case 0: p->SetAsInteger(In.TakeInt(-1000, 1000)); break;
        case 1: p->SetAsFloat(TakeFloat(In)); break;
        case 2: p->SetAsString(In.TakeString()); break;
        default: p->Clear(); break;
        }
    }
    // The choice ignores the kind of statement, so a SELECT may go to ExecSQL and a DELETE to
    // Open.
    const Boolean open = In.TakeByte() & 1;
    if (open) {
        if (fuzz::Refused<EDatabaseError>([&] { q->Open(); }, "Open")) return;
        // The row limit keeps a large join from stalling the run; reading each field as text
        // exercises its conversion.
        for (Integer row = 0; !q->GetEof() && row < 200; ++row) {
            for (Integer f = 0; f < q->GetFieldCount(); ++f) (void)q->GetFields()->GetFields(f)->GetAsString();
            q->Next();
        }
        q->Close();
    } else {
        fuzz::Refused<EDatabaseError>([&] { q->ExecSQL(); }, "ExecSQL");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 12) return 0;
    ResetSessions();
    std::remove(Utf8(File()).c_str());
    Session()->OpenDatabase(File())->Execute(u"CREATE TABLE T (N INTEGER, L BIGINT, F FLOAT, S VARCHAR(40))");
    fuzz::TFuzzInput in(Data, Size);
    {
        TComponent owner(nullptr);
        Values(&owner, in);
        Statement(&owner, in);
        // whatever ran, the database still answers
        auto check = Query(&owner, u"SELECT 41 + 1 AS X");
        check->Open();
        VELMORA_FUZZ_CHECK(check->FieldByName(u"X")->GetAsInteger() == 42, "the database no longer answers");
    }
    ResetSessions();
    return 0;
}
