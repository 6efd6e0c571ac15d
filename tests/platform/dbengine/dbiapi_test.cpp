// The engine's table maintenance calls against SQLite files the tests make:
// validity checks kept per field in their side table, restructuring and
// packing both kinds of table, cursor properties, statements.
#include "platform/dbengine/dbiapi.h"

#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <filesystem>
#include <memory>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Calls the engine's maintenance functions on a SQLite file in a temporary folder and checks the
// result codes, then reads the file back to see what changed. The fixture's SQL helper makes the
// tables, the call under test gets the handle of the same database, and a count query, a second
// list or the file's size tells the outcome. The database is named by its path, so the session
// opens it on first use. Components made with the fixture's owner are freed in teardown, before
// the sessions are reset and the folder goes.
class EngineMaintenanceTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        folder = std::make_unique<test::TTempFolder>("velmora-dbiapi");
        file = Utf8ToString(folder->File("maint.db"));
        owner = std::make_unique<TComponent>(nullptr);
    }
    void TearDown() override {
        owner.reset();
        ResetSessions();
        folder.reset();
        VelmoraTest::TearDown();
    }
    // Callers ask again for each step, and the steps must meet on one connection: the
    // restructuring test starts a transaction, is refused and rolls back through separate calls of
    // this.
    TDatabase* Db() { return Session()->OpenDatabase(file); }
    void Sql(const String& Text) { Db()->Execute(Text); }
    // The argument is pasted after FROM, so a caller may add a condition, as in "Stock WHERE
    // _DELETED <> 0". The query is deleted at once, so that no open cursor is left on the file
    // when the next call packs or rebuilds it.
    Integer Count(const String& Table) {
        auto* q = new TQuery(owner.get());
        q->SetDatabaseName(file);
        q->GetSQL()->SetText(u"SELECT count(*) AS N FROM " + Table);
        q->Open();
        Integer n = q->FieldByName(u"N")->GetAsInteger();
        delete q;
        return n;
    }

    std::unique_ptr<test::TTempFolder> folder;
    String file;
    std::unique_ptr<TComponent> owner;
};

TEST_F(EngineMaintenanceTest, ValidityChecksRoundTripPerField) {
    Sql(u"CREATE TABLE Parts (Code VARCHAR(10), Phone VARCHAR(20), Qty INTEGER)");
    Sql(u"CREATE TABLE Other (Code VARCHAR(10))");
    std::vector<VCHKDesc> checks;
    // No side table yet: no checks.
    ASSERT_EQ(DbiOpenVchkList(Db()->GetHandle(), u"Parts", u"PARADOX", checks), DBIERR_NONE);
    EXPECT_TRUE(checks.empty());
    CRTblDesc d;
    d.szTblName = u"Parts";
    d.szTblType = u"PARADOX";
    d.bSetVchks = true;
    // Given out of order on purpose: the list read back below is sorted by field number, 1 before
    // 2. Fields count from 1, so 1 is Code, 2 is Phone and 3 is Qty.
    d.Vchks = {{2, u"(###)###-####"}, {1, u"&&###"}};
    ASSERT_EQ(DbiDoRestructure(Db()->GetHandle(), d), DBIERR_NONE);
    // The table was restructured as "Parts" and is asked for as "parts": the side table must match
    // names without regard to case.
    ASSERT_EQ(DbiOpenVchkList(Db()->GetHandle(), u"parts", u"PARADOX", checks), DBIERR_NONE);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].iFldNum, 1);
    EXPECT_EQ(checks[0].szPict, u"&&###");
    EXPECT_EQ(checks[1].iFldNum, 2);
    EXPECT_EQ(checks[1].szPict, u"(###)###-####");
    // Another table's checks are its own; an empty picture removes one.
    ASSERT_EQ(DbiOpenVchkList(Db()->GetHandle(), u"Other", u"PARADOX", checks), DBIERR_NONE);
    EXPECT_TRUE(checks.empty());
    // A restructure merges its checks into those kept. Field 1 loses its picture, field 3 gains
    // one, and field 2, which is not mentioned, keeps its own, so the list holds 2 and 3.
    d.Vchks = {{1, u""}, {3, u"#[#][#]"}};
    ASSERT_EQ(DbiDoRestructure(Db()->GetHandle(), d), DBIERR_NONE);
    ASSERT_EQ(DbiOpenVchkList(Db()->GetHandle(), u"Parts", u"PARADOX", checks), DBIERR_NONE);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].iFldNum, 2);
    EXPECT_EQ(checks[1].szPict, u"#[#][#]");
    // A field the table lacks is refused and nothing changes.
    d.Vchks = {{2, u"x"}, {4, u"#"}};
    // The good check for field 2 stands before the bad one for field 4 of a three-column table.
    // Had the engine written as it went, field 2 would now read "x"; the old picture shows that
    // the list is checked before the first write.
    EXPECT_EQ(DbiDoRestructure(Db()->GetHandle(), d), DBIERR_NOSUCHFIELD);
    ASSERT_EQ(DbiOpenVchkList(Db()->GetHandle(), u"Parts", u"PARADOX", checks), DBIERR_NONE);
    EXPECT_EQ(checks[0].szPict, u"(###)###-####");
    EXPECT_EQ(DbiOpenVchkList(Db()->GetHandle(), u"NoSuch", u"PARADOX", checks), DBIERR_NOSUCHTABLE);
    EXPECT_EQ(DbiOpenVchkList(nullptr, u"Parts", u"PARADOX", checks), DBIERR_INVALIDHNDL);
}

TEST_F(EngineMaintenanceTest, PackingADbaseTableDropsItsFlaggedRowsAndTheRoomTheyTook) {
    Sql(u"CREATE TABLE Stock (Item VARCHAR(200), _DELETED INTEGER)");
    Sql(u"CREATE INDEX ByItem ON Stock (Item)");
    // printf pads each number to 200 characters, which makes the file large enough for a change in
    // size to show. Of the 3000 rows, the 1000 whose number divides by 3 are flagged as deleted.
    Sql(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
        u"INSERT INTO Stock SELECT printf('%0200d', x), x % 3 = 0 FROM c");
    // Takes out another 1000 rows, numbers 1, 4, 7 up to 2998, leaving 1000 flagged and 1000 live.
    // SQLite keeps the emptied pages in the file, so packing has room to give back besides the
    // flagged rows.
    Sql(u"DELETE FROM Stock WHERE rowid % 3 = 1");
    // Under a write-ahead log, changes may still lie beside the main file. The checkpoint moves
    // them in, so that the size taken next is the true one; the same is done again before the
    // second measurement.
    Sql(u"PRAGMA wal_checkpoint(TRUNCATE)");
    const auto before = fs::file_size(folder->File("maint.db"));
    // Named as the other table type the call is refused, and the 1000 flagged rows must still be
    // there afterwards.
    EXPECT_EQ(DbiPackTable(Db()->GetHandle(), u"Stock", u"PARADOX", true), DBIERR_NOTSUPPORTED);
    EXPECT_EQ(Count(u"Stock WHERE _DELETED <> 0"), 1000);
    ASSERT_EQ(DbiPackTable(Db()->GetHandle(), u"Stock", u"DBASE", true), DBIERR_NONE);
    EXPECT_EQ(Count(u"Stock WHERE _DELETED <> 0"), 0);
    EXPECT_EQ(Count(u"Stock"), 1000);
    Sql(u"PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_LT(fs::file_size(folder->File("maint.db")), before);
    EXPECT_EQ(DbiPackTable(Db()->GetHandle(), u"NoSuch", u"DBASE", true), DBIERR_NOSUCHTABLE);
}

TEST_F(EngineMaintenanceTest, RestructuringWithThePackFlagRebuildsAndKeepsEveryRow) {
    Sql(u"CREATE TABLE Parts (Code VARCHAR(200))");
    Sql(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
        u"INSERT INTO Parts SELECT printf('%0200d', x) FROM c");
    // Two thirds of the rows go, but the file keeps its size until it is rebuilt.
    Sql(u"DELETE FROM Parts WHERE rowid > 1000");
    Sql(u"PRAGMA wal_checkpoint(TRUNCATE)");
    const auto before = fs::file_size(folder->File("maint.db"));
    CRTblDesc d;
    d.szTblName = u"Parts";
    d.szTblType = u"PARADOX";
    // Packing is asked for alone: bSetVchks is not set here, so the rebuild does not depend on
    // validity checks being given.
    d.bPack = true;
    ASSERT_EQ(DbiDoRestructure(Db()->GetHandle(), d), DBIERR_NONE);
    Sql(u"PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_LT(fs::file_size(folder->File("maint.db")), before);
    EXPECT_EQ(Count(u"Parts"), 1000);
    // Not inside a transaction: the rebuild cannot be rolled back.
    Db()->StartTransaction();
    EXPECT_EQ(DbiDoRestructure(Db()->GetHandle(), d), DBIERR_ACTIVETRAN);
    Db()->Rollback();
}

TEST_F(EngineMaintenanceTest, CursorPropertiesTellTheTableAndItsFields) {
    Sql(u"CREATE TABLE Parts (Code VARCHAR(10), Qty INTEGER)");
    auto* t = new TTable(owner.get());
    t->SetDatabaseName(file);
    t->SetTableName(u"Parts");
    t->Open();
    CURProps p;
    ASSERT_EQ(DbiGetCursorProps(t->GetHandle(), p), DBIERR_NONE);
    EXPECT_EQ(p.szName, u"Parts");
    EXPECT_EQ(p.iFields, 2);
    EXPECT_FALSE(p.bProtected);
    EXPECT_EQ(DbiGetCursorProps(nullptr, p), DBIERR_INVALIDHNDL);
}

// A dataset that opens the answer of a statement it runs through the
// engine's calls, as a table opened from query text does.
class TStatementDataSet : public TDBDataSet {
public:
    TStatementDataSet(TComponent* AOwner, std::string AText) : TDBDataSet(AOwner), FText(std::move(AText)) {}
    DBIResult Code = DBIERR_NONE;
    // Starts at -1, so that the 0 seen by the test can only have come from reading the property
    // back.
    NativeInt Aux = -1;

protected:
    // Runs when the dataset opens, and the cursor it returns is what the dataset then reads. A
    // failed prepare skips the run and its code is kept for the end.
    hDBICur CreateHandle() override {
        hDBIStmt st = nullptr;
        hDBICur cur = nullptr;
        Check(DbiQAlloc(GetDBHandle(), qrylangSQL, st));
        DbiSetProp(st, stmtAUXTBLS, 0);
        DbiGetProp(st, stmtAUXTBLS, Aux);
        Code = DbiQPrepare(st, FText);
        if (Code == DBIERR_NONE) Code = DbiQExec(st, cur);
        // Freed before the code is checked, since Check raises on an error and the statement would
        // otherwise be left behind. The cursor must therefore live on without its statement.
        DbiQFree(st);
        Check(Code);
        return cur;
    }

private:
    std::string FText;
};

TEST_F(EngineMaintenanceTest, StatementsRecordTheirPropertiesAndOpenTheirAnswers) {
    Sql(u"CREATE TABLE Parts (Code VARCHAR(10), Qty INTEGER)");
    Sql(u"INSERT INTO Parts VALUES ('a', 1), ('b', 5), ('c', 9)");
    // Quantities 5 and 9 pass the condition and 1 does not, so the answer is b and c.
    auto* d = new TStatementDataSet(owner.get(), "SELECT Code FROM Parts WHERE Qty > 2");
    d->SetDatabaseName(file);
    d->Open();
    EXPECT_EQ(d->Aux, 0);
    EXPECT_EQ(test::Column(d, u"Code"), (std::vector<String>{u"b", u"c"}));
    EXPECT_FALSE(d->GetCanModify());
    d->Close();

    hDBIStmt st = nullptr;
    ASSERT_EQ(DbiQAlloc(Db()->GetHandle(), qrylangQBE, st), DBIERR_NONE);
    NativeInt v = 7;
    // A property not yet set is an error to read, not a zero; once set to 1 it reads back as 1.
    EXPECT_EQ(DbiGetProp(st, stmtBLANKS, v), DBIERR_INVALIDPARAM);
    EXPECT_EQ(DbiSetProp(st, stmtBLANKS, 1), DBIERR_NONE);
    EXPECT_EQ(DbiGetProp(st, stmtBLANKS, v), DBIERR_NONE);
    EXPECT_EQ(v, 1);
    // A QBE statement can be allocated and hold properties, but its text is not accepted. The
    // statement stays unprepared, which is why running it next is a parameter error.
    EXPECT_EQ(DbiQPrepare(st, "Parts | Code |"), DBIERR_NOTSUPPORTED);
    hDBICur cur = nullptr;
    EXPECT_EQ(DbiQExec(st, cur), DBIERR_INVALIDPARAM);
    EXPECT_EQ(DbiQFree(st), DBIERR_NONE);
    // Freeing also clears the caller's handle, so the variable can be used for the next
    // allocation.
    EXPECT_EQ(st, nullptr);
    // A statement that changes the file runs and gives no cursor.
    ASSERT_EQ(DbiQAlloc(Db()->GetHandle(), qrylangSQL, st), DBIERR_NONE);
    EXPECT_EQ(DbiQPrepare(st, "SELECT nonsense FROM"), DBIERR_QRYSYNTAX);
    // Prepared on the same statement whose last text was refused: a syntax error leaves the handle
    // usable.
    ASSERT_EQ(DbiQPrepare(st, "DELETE FROM Parts WHERE Qty = 1"), DBIERR_NONE);
    EXPECT_EQ(DbiQExec(st, cur), DBIERR_NONE);
    EXPECT_EQ(cur, nullptr);
    DbiQFree(st);
    EXPECT_EQ(Count(u"Parts"), 2);
    EXPECT_EQ(DbiQAlloc(nullptr, qrylangSQL, st), DBIERR_INVALIDHNDL);
}

} // namespace
} // namespace velmora
