// The engine datasets' shared routines against SQLite files the tests make:
// statement texts of any length, memo reads out of record buffers into
// buffers of exactly their size, aliases, answer tables (replaced only when
// complete, never outside their folder) and lookup values written back as
// the detail's key.
#include "datasets/kxbdecommon.h"

#include "datasets/kxfilter.h"
#include "foundation/kxcommon.h"
#include "platform/data/field.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Gives each test its own SQLite file with a four-row People table and then checks the engine's
// shared routines through real datasets on it. Tests open tables and queries with the helpers,
// pass their handles to the routine under test, and read the result back from the file with a
// fresh query. Memo reads run inside a filter callback, so their results travel through the global
// Memo pointer. TearDown lets go of the datasets first, then the sessions, then the folder that
// holds the file.
class CommonRoutinesTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        folder = std::make_unique<test::TTempFolder>("velmora-kxbdecommon");
        file = Utf8ToString(folder->File("common.db"));
        owner = std::make_unique<TComponent>(nullptr);
        Sql(file, u"CREATE TABLE People (ID INTEGER PRIMARY KEY, Name VARCHAR(20), Age INTEGER)");
        Sql(file, u"INSERT INTO People (Name, Age) VALUES ('Ann', 30), ('Bob', 40), ('Cid', 35), ('Dee', 25)");
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave the fault set; without this reset the
        // next test's copies would fail too.
        DbiSetBatchMoveFault(0);
        // Frees the tables and queries a test left open, before the sessions they work through are
        // reset and the folder with their file is removed.
        owner.reset();
        ResetSessions();
        folder.reset();
        VelmoraTest::TearDown();
    }
    void Sql(const String& Db, const String& Text) { Session()->OpenDatabase(Db)->Execute(Text); }
    // The query comes back open and belongs to owner, so a caller may delete it early or leave it
    // to TearDown.
    TQuery* Query(const String& Db, const String& Text) {
        auto* q = new TQuery(owner.get());
        q->SetDatabaseName(Db);
        q->GetSQL()->SetText(Text);
        q->Open();
        return q;
    }
    // Reads in rowid order, which here is the order of insertion, so tests can compare whole
    // lists. The query is deleted at once so that no open cursor stays on a table the test is
    // about to replace.
    std::vector<String> Names(const String& Db, const String& Table) {
        TQuery* q = Query(Db, u"SELECT Name FROM \"" + Table + u"\" ORDER BY rowid");
        std::vector<String> r = test::Column(q, u"Name");
        delete q;
        return r;
    }
    TTable* Table(const String& Name) {
        auto* t = new TTable(owner.get());
        t->SetDatabaseName(file);
        t->SetTableName(Name);
        t->Open();
        return t;
    }

    std::unique_ptr<test::TTempFolder> folder;
    String file;
    std::unique_ptr<TComponent> owner;
};

// ---- statement texts

TEST_F(CommonRoutinesTest, QueryTextJoinsLinesWithABlankOrCrLf) {
    TStringList lines;
    lines.Add(u"SELECT *");
    lines.Add(u"FROM Customer");
    EXPECT_STREQ(kxGetQueryText(&lines, true).get(), "SELECT * FROM Customer");
    // The line break stands between lines only; none follows the last one.
    EXPECT_STREQ(kxGetQueryText(&lines, false).get(), "SELECT *\r\nFROM Customer");
    TStringList none;
    EXPECT_STREQ(kxGetQueryText(&none, true).get(), "");
    lines.Add(u"WHERE Name = 'Ærø'");
    // The text comes out as UTF-8: two letters outside ASCII take two bytes each. The hex escapes
    // end where they should because neither r nor the quote is a hex digit.
    EXPECT_STREQ(kxGetQueryText(&lines, true).get(), "SELECT * FROM Customer WHERE Name = '\xC3\x86r\xC3\xB8'");
}

TEST_F(CommonRoutinesTest, QueryTextsBeyondSixtyFourKilobytesAreCopiedInFull) {
    // The sizes lie on both sides of 65536, where a length kept in 16 bits would wrap to 0.
    for (size_t total : {size_t(65535), size_t(65536), size_t(70000), size_t(200000)}) {
        SCOPED_TRACE(total);
        TStringList one;
        one.Add(String(total, u'a'));
        auto text = kxGetQueryText(&one, true);
        ASSERT_EQ(std::strlen(text.get()), total);
        // Many lines whose sizes add up past 16 bits.
        TStringList many;
        const size_t line = 999;
        // For 65535 this adds 65535 / 1000 + 1 = 66 lines. Each is far below 64 KB, and only their
        // sum passes it.
        for (size_t n = 0; n < total / (line + 1) + 1; ++n) many.Add(String(line, u'b'));
        auto joined = kxGetQueryText(&many, false);
        // Each line adds its 999 characters and a two-byte break, less the break the last line
        // lacks: 66 * 1001 - 2 = 66064.
        EXPECT_EQ(std::strlen(joined.get()), many.GetCount() * (line + 2) - 2);
    }
}

// ---- memo reads out of record buffers

struct TMemoLog {
    // Size of the buffer the callback offers; a test sets it before it installs the filter.
    Integer MaxLen = 0;
    // Slot ID - 1 holds the count for that record in ReadMemo; -1 marks a record that was passed
    // over. ReadNameAsMemo appends error codes here instead.
    std::vector<Integer> Counts;
    std::vector<std::string> Texts;
    Boolean ZeroAfter = true;
};
// The callback's ClientData already carries the dataset, so the log has to come in through this
// global. Both callbacks use it unchecked: it must be set before the filter goes in and stay valid
// until the filter is out.
TMemoLog* Memo = nullptr;

// Reads the Body memo of the record being filtered and logs what arrived. It returns 1 for each
// record, so the filter hides none and a walk visits the whole table.
Word ReadMemo(NativeInt ClientData, TRecordBuffer RecBuf, Integer) {
    auto* d = reinterpret_cast<TBDEDataSet*>(ClientData);
    // Exactly MaxLen bytes on the heap: a write past them is an error the
    // address sanitizer reports.
    std::vector<Byte> dest(static_cast<size_t>(Memo->MaxLen));
    const Integer n = kxCallbackMemoRead(d, RecBuf, dest.data(), Memo->MaxLen, d->FieldByName(u"Body"));
    Int64 id = 0;
    Boolean blank = true;
    // The ID is taken from the same record buffer as the memo, since the dataset's current record
    // may be another one while the filter runs.
    DbiGetField(d->GetHandle(), 1, RecBuf, &id, blank);
    // By record: the engine may ask about a record more than once.
    const size_t at = static_cast<size_t>(id - 1);
    if (Memo->Counts.size() <= at) {
        Memo->Counts.resize(at + 1, -1);
        Memo->Texts.resize(at + 1);
    }
    Memo->Counts[at] = n;
    // With MaxLen 0 the vector is empty and there is no byte to look at.
    if (Memo->MaxLen > 0) {
        // The count leaves out the closing zero, so that zero must sit at index n, which also
        // requires n to be below MaxLen.
        if (dest[static_cast<size_t>(n)] != 0) Memo->ZeroAfter = false;
        Memo->Texts[at] = reinterpret_cast<const char*>(dest.data());
    }
    return 1;
}

TEST_F(CommonRoutinesTest, MemoReadsNeverWritePastTheBufferWhateverTheMemosLength) {
    Sql(file, u"CREATE TABLE Notes (ID INTEGER PRIMARY KEY, Body MEMO)");
    const std::vector<Integer> lengths = {0, 1, 65535, 65536, 65537, 100000};
    // Builds a memo of exactly len characters: len zero bytes become 2 * len hex digits, each 00
    // turns into ab, and the result is cut to len. A length of 1 gives "a", and 0 gives an empty,
    // non-null memo.
    for (Integer len : lengths)
        Sql(file, u"INSERT INTO Notes (Body) VALUES (substr(replace(hex(zeroblob(" + IntToStr(len) +
                      u")), '00', 'ab'), 1, " + IntToStr(len) + u"))");
    Sql(file, u"INSERT INTO Notes (Body) VALUES (NULL)");
    TTable* t = Table(u"Notes");
    // Covers the routine's own limit, a buffer of 65536 bytes, room for one character, and room
    // for the closing zero alone.
    for (Integer maxLen : {kxFilterMemoSize(), 65536, 2, 1}) {
        SCOPED_TRACE(maxLen);
        TMemoLog log;
        log.MaxLen = maxLen;
        Memo = &log;
        hDBIFilter f = nullptr;
        ASSERT_TRUE(kxSetFilterFunction(ReadMemo, t, f));
        // The empty loop does the work: moving through the table makes the engine call ReadMemo
        // for the records.
        for (t->First(); !t->Eof(); t->Next()) {
        }
        // Removes the filter while log still exists, as the callback writes to it through Memo.
        kxSetFilterFunction(nullptr, t, f);
        std::vector<Integer> expected;
        // One byte of the smaller limit goes to the closing zero. With maxLen 2 the lengths 0, 1,
        // 65535 and up give 0, 1, 1 and so on; with maxLen 1 all give 0.
        for (Integer len : lengths) expected.push_back(std::min(len, std::min(maxLen, kxFilterMemoSize()) - 1));
        expected.push_back(0); // the null memo
        EXPECT_EQ(log.Counts, expected);
        EXPECT_TRUE(log.ZeroAfter);
        for (size_t i = 0; i < expected.size(); ++i) {
            // Texts were read up to their first zero, so equal sizes also show that no zero came
            // early.
            ASSERT_EQ(log.Texts[i].size(), static_cast<size_t>(expected[i]));
            if (expected[i] > 0) {
                // Both sides are cut to the expected length, so a one-character read is compared
                // with "a".
                EXPECT_EQ(log.Texts[i].substr(0, 2), std::string("ab").substr(0, static_cast<size_t>(expected[i])));
            }
        }
        Memo = nullptr;
    }
    // MaxLen 0 writes nothing at all.
    TMemoLog log;
    log.MaxLen = 0;
    Memo = &log;
    hDBIFilter f = nullptr;
    ASSERT_TRUE(kxSetFilterFunction(ReadMemo, t, f));
    for (t->First(); !t->Eof(); t->Next()) {
    }
    kxSetFilterFunction(nullptr, t, f);
    // Proves the callback ran for all seven records; otherwise the loop below could pass without
    // checking anything.
    EXPECT_EQ(log.Counts.size(), lengths.size() + 1);
    for (Integer n : log.Counts) EXPECT_EQ(n, 0);
    Memo = nullptr;
}

// Name is a plain string field, so the read is expected to raise. The exception is caught inside
// the callback and its code logged for the test to examine.
Word ReadNameAsMemo(NativeInt ClientData, TRecordBuffer RecBuf, Integer) {
    auto* d = reinterpret_cast<TBDEDataSet*>(ClientData);
    Byte dest[16];
    try {
        kxCallbackMemoRead(d, RecBuf, dest, 16, d->FieldByName(u"Name"));
    } catch (const EDBEngineError& e) {
        Memo->Counts.push_back(e.GetErrorCode());
    }
    return 1;
}

TEST_F(CommonRoutinesTest, AMemoReadOfAFieldWithoutABlobRaisesTheEngineError) {
    TTable* t = Table(u"People");
    TMemoLog log;
    Memo = &log;
    hDBIFilter f = nullptr;
    ASSERT_TRUE(kxSetFilterFunction(ReadNameAsMemo, t, f));
    // The filter comes out again without a walk, so the test relies on its installation alone
    // running the callback at least once.
    kxSetFilterFunction(nullptr, t, f);
    ASSERT_FALSE(log.Counts.empty());
    EXPECT_EQ(log.Counts[0], DBIERR_TYPEMISMATCH);
    Memo = nullptr;
}

// ---- aliases

TEST_F(CommonRoutinesTest, AnAliasGivesItsPathAndAnUnknownOneNothing) {
    Session()->AddStandardAlias(u"Answers", Utf8ToString(folder->GetPath()), u"");
    EXPECT_EQ(kxGetAlias(u"Answers"), Utf8ToString(folder->GetPath()));
    // Alias names are matched without regard to case.
    EXPECT_EQ(kxGetAlias(u"ANSWERS"), Utf8ToString(folder->GetPath()));
    EXPECT_EQ(kxGetAlias(u"NoSuch"), u"");
    EXPECT_EQ(kxGetAlias(u""), u"");
    TStringList entries;
    EXPECT_EQ(DbiOpenCfgInfoList(u"\\Drivers\\x", &entries), DBIERR_INVALIDPARAM);
}

// ---- answer tables

TEST_F(CommonRoutinesTest, AnAnswerIsKeptAsATableOfTheDatabaseAndReplacedWhole) {
    TQuery* q = Query(file, u"SELECT Name, Age FROM People WHERE Age > 30");
    // An empty table name is refused quietly: the dialog count at the end of the test covers this
    // call too.
    EXPECT_FALSE(kxSaveAnswerTable(q, q->GetHandle(), u""));
    ASSERT_TRUE(kxSaveAnswerTable(q, q->GetHandle(), u"Answer"));
    EXPECT_EQ(Names(file, u"Answer"), (std::vector<String>{u"Bob", u"Cid"}));
    TQuery* q2 = Query(file, u"SELECT Name FROM People WHERE Age < 30");
    ASSERT_TRUE(kxSaveAnswerTable(q2, q2->GetHandle(), u"Answer"));
    // The first answer had two columns and two rows. Finding Dee alone shows the rows were
    // replaced, not added to.
    EXPECT_EQ(Names(file, u"Answer"), (std::vector<String>{u"Dee"}));
    EXPECT_EQ(ScriptedDialogs().Asked().size(), 0u);
}

TEST_F(CommonRoutinesTest, AFailingCopyLeavesTheOldAnswerAsItWas) {
    TQuery* q = Query(file, u"SELECT Name FROM People WHERE Age > 30");
    ASSERT_TRUE(kxSaveAnswerTable(q, q->GetHandle(), u"Answer"));
    TQuery* all = Query(file, u"SELECT Name FROM People");
    DbiSetBatchMoveFault(3);
    EXPECT_FALSE(kxSaveAnswerTable(all, all->GetHandle(), u"Answer"));
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_NE(ScriptedDialogs().Asked()[0].Text.find(u"(Answer)"), String::npos);
    // The failed copy would have brought four names; the two from the first save must still be
    // there.
    EXPECT_EQ(Names(file, u"Answer"), (std::vector<String>{u"Bob", u"Cid"}));
    // Nor is a half-written copy left behind.
    TQuery* left = Query(file, u"SELECT count(*) AS N FROM sqlite_master WHERE name LIKE 'velmora_new_%'");
    EXPECT_EQ(left->FieldByName(u"N")->GetAsInteger(), 0);
    DbiSetBatchMoveFault(0);
    ASSERT_TRUE(kxSaveAnswerTable(all, all->GetHandle(), u"Answer"));
    // The same source handle serves again after the failure, and all four rows arrive although the
    // earlier copy broke off.
    EXPECT_EQ(Names(file, u"Answer").size(), 4u);
}

TEST_F(CommonRoutinesTest, AnAliasNameSavesIntoTheAliasFolderAndNowhereElse) {
    const fs::path answers = fs::path(folder->GetPath()) / "answers";
    fs::create_directory(answers);
    Session()->AddStandardAlias(u"Answers", Utf8ToString(answers.string()), u"");
    TQuery* q = Query(file, u"SELECT Name FROM People WHERE Age >= 35");
    // The form is :alias:table. The result is a file result.db in the alias folder, holding a
    // table named result.
    ASSERT_TRUE(kxSaveAnswerTable(q, q->GetHandle(), u":Answers:result"));
    ASSERT_TRUE(fs::exists(answers / "result.db"));
    EXPECT_EQ(Names(Utf8ToString((answers / "result.db").string()), u"result"), (std::vector<String>{u"Bob", u"Cid"}));
    // Again: the table in the file is replaced.
    TQuery* q2 = Query(file, u"SELECT Name FROM People WHERE Age < 35");
    // Giving the extension leads to the same file and table as the bare name did.
    ASSERT_TRUE(kxSaveAnswerTable(q2, q2->GetHandle(), u":Answers:result.db"));
    EXPECT_EQ(Names(Utf8ToString((answers / "result.db").string()), u"result"), (std::vector<String>{u"Ann", u"Dee"}));

    struct Case {
        const char16_t* Name;
        const char16_t* Message;
    };
    // The first two fail on the alias part: one is unknown, the other lacks the second colon and
    // the table. The last two climb out of the answers folder, and both would end up as escaped.db
    // in its parent, which is checked after the loop.
    const std::vector<Case> refused = {
        {u":NoSuch:answer", u"Invalid Alias in QBE"},
        {u":Answers", u"Invalid Alias in QBE"},
        {u":Answers:../escaped", u"Unable to create answer table "},
        {u":Answers:sub/../../escaped", u"Unable to create answer table "},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        // Emptied for each case so that the count of one belongs to this call.
        ScriptedDialogs().Clear();
        EXPECT_FALSE(kxSaveAnswerTable(q, q->GetHandle(), c.Name));
        ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
        // Only the start is compared, so a message may carry further details after it.
        EXPECT_EQ(ScriptedDialogs().Asked()[0].Text.substr(0, String(c.Message).size()), c.Message);
    }
    EXPECT_FALSE(fs::exists(fs::path(folder->GetPath()) / "escaped.db"));
    // A path names a table file; outside the database's folder it is refused.
    ScriptedDialogs().Clear();
    test::TTempFolder elsewhere("velmora-kxbdecommon-elsewhere");
    EXPECT_FALSE(kxSaveAnswerTable(q, q->GetHandle(), Utf8ToString(elsewhere.File("outside.db"))));
    EXPECT_FALSE(fs::exists(elsewhere.File("outside.db")));
    // The same kind of full path is accepted inside the database's folder, and the table takes the
    // file's base name.
    ASSERT_TRUE(kxSaveAnswerTable(q, q->GetHandle(), Utf8ToString(folder->File("inside.db"))));
    EXPECT_EQ(Names(Utf8ToString(folder->File("inside.db")), u"inside"), (std::vector<String>{u"Bob", u"Cid"}));
}

TEST_F(CommonRoutinesTest, ABatchMoveCopiesWhatTheSourcesFiltersKeep) {
    TTable* t = Table(u"People");
    hDBIFilter f = nullptr;
    ASSERT_TRUE(kxSetFilter(u"Age > 30", t, f, false));
    Integer moved = 0;
    // The cursor's filter applies to the copy: of ages 30, 40, 35 and 25 only Bob's and Cid's
    // pass, hence moved is 2.
    ASSERT_EQ(DbiBatchMove(t->GetHandle(), t->GetDBHandle(), u"Older", u"PARADOX", batCOPY, true, true, true, u"", moved),
              DBIERR_NONE);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(Names(file, u"Older"), (std::vector<String>{u"Bob", u"Cid"}));
    EXPECT_EQ(DbiBatchMove(t->GetHandle(), t->GetDBHandle(), u"Older", u"", batAPPEND, true, true, true, u"", moved),
              DBIERR_NOTSUPPORTED);
    // The table's own cursor copied onto itself: read whole before written.
    ASSERT_EQ(DbiBatchMove(t->GetHandle(), t->GetDBHandle(), u"People", u"", batCOPY, true, true, true, u"", moved),
              DBIERR_NONE);
    t->Close();
    // The filter was still on during the copy, so Ann and Dee are gone from the file itself. The
    // filtered cursor was closed before this read.
    EXPECT_EQ(Names(file, u"People"), (std::vector<String>{u"Bob", u"Cid"}));
    EXPECT_EQ(DbiMakePermanent(nullptr, u"x", true), DBIERR_INVALIDHNDL);
}

TEST_F(CommonRoutinesTest, MakingAnAnswerPermanentKeepsAnExistingTableUnlessAskedToOverwrite) {
    TQuery* q = Query(file, u"SELECT Name FROM People WHERE Age > 30");
    EXPECT_EQ(DbiMakePermanent(q->GetHandle(), u"People", false), DBIERR_TABLEEXISTS);
    // The refused call must leave all four rows in place.
    EXPECT_EQ(Names(file, u"People").size(), 4u);
    EXPECT_EQ(DbiMakePermanent(q->GetHandle(), u"Kept", false), DBIERR_NONE);
    EXPECT_EQ(Names(file, u"Kept"), (std::vector<String>{u"Bob", u"Cid"}));
    EXPECT_EQ(DbiSaveChanges(q->GetHandle()), DBIERR_NONE);
}

// ---- lookup values

TEST_F(CommonRoutinesTest, ALookupValueSetsTheDetailsKeyAndNeverTheLookupTable) {
    Sql(file, u"CREATE TABLE Orders (ID INTEGER PRIMARY KEY, CustID INTEGER)");
    Sql(file, u"INSERT INTO Orders (CustID) VALUES (1), (2)");
    TTable* people = Table(u"People");
    // Table() returns it open, and a BDE table takes a change of ReadOnly only while closed. Being
    // read-only, it would refuse a lookup that tried to write to it.
    people->Close();
    people->SetReadOnly(true);
    people->Open();
    auto* orders = new TTable(owner.get());
    orders->SetDatabaseName(file);
    orders->SetTableName(u"Orders");
    // Once a dataset has fields of its own, opening it creates no default ones, so the stored
    // columns need field objects beside the lookup field.
    for (const char16_t* n : {u"ID", u"CustID"}) {
        auto* f = new TIntegerField(orders);
        f->SetFieldName(n);
        f->SetDataSet(orders);
    }
    auto* name = new TStringField(orders);
    name->SetFieldName(u"CustName");
    name->SetSize(20);
    // The wiring reads: take CustID from the order, find it as ID in People, and show that row's
    // Name.
    name->SetFieldKind(fkLookup);
    name->SetLookupDataSet(people);
    name->SetKeyFields(u"CustID");
    name->SetLookupKeyFields(u"ID");
    name->SetLookupResultField(u"Name");
    name->SetDataSet(orders);
    // The text a control writes stays until the record is posted.
    orders->SetAutoCalcFields(false);
    orders->Open();
    // Order 1 has CustID 1, which is Ann.
    EXPECT_EQ(name->GetAsString(), u"Ann");
    // In browse mode nothing is written.
    EXPECT_FALSE(kxSetLookupField(orders, name));
    orders->Edit();
    name->SetAsString(u"Cid");
    // Works backwards from the name: Cid is found in People with ID 3, and 3 goes into the order's
    // CustID.
    ASSERT_TRUE(kxSetLookupField(orders, name));
    EXPECT_EQ(orders->FieldByName(u"CustID")->GetAsInteger(), 3);
    EXPECT_EQ(people->GetState(), dsBrowse);
    EXPECT_TRUE(people->GetReadOnly());
    name->SetAsString(u"Nobody");
    // A name without a match returns false and leaves the key from the previous step alone.
    EXPECT_FALSE(kxSetLookupField(orders, name));
    EXPECT_EQ(orders->FieldByName(u"CustID")->GetAsInteger(), 3);
    orders->Post();
    EXPECT_EQ(orders->GetState(), dsBrowse);
    EXPECT_EQ(Names(file, u"People"), (std::vector<String>{u"Ann", u"Bob", u"Cid", u"Dee"}));
    // Reads the posted key back from the file, not from the dataset's buffer.
    TQuery* q = Query(file, u"SELECT CustID FROM Orders WHERE ID = 1");
    EXPECT_EQ(q->FieldByName(u"CustID")->GetAsInteger(), 3);
}

TEST_F(CommonRoutinesTest, AFieldNoLookupLineNamesIsLeftAlone) {
    TTable* people = Table(u"People");
    // Edit mode rules out the browse-mode refusal, so false here can only come from Name not being
    // a lookup field.
    people->Edit();
    EXPECT_FALSE(kxSetLookupField(people, people->FieldByName(u"Name")));
    EXPECT_EQ(people->FieldByName(u"Name")->GetAsString(), u"Ann");
    people->Cancel();
}

} // namespace
} // namespace velmora
