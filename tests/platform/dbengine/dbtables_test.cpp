// The engine datasets against SQLite files the tests make: sessions and
// aliases, tables browsed and edited with the platform's order of
// notifications, indexes, keys and ranges, masters, queries, blobs,
// transactions, two connections on one file, procedures, and every error.
#include "platform/data/datalink.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <tuple>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TRecordingLink;
using Log = std::vector<std::string>;

// Drives the table, query and stored procedure components against a real file. SQL run through the
// default session lays down the rows, a dataset browses or changes them, and a count query or a
// second dataset then reads the file to see what arrived. Datasets come from the helpers closed,
// so a test can set index, filter or parameters before opening, and they belong to the fixture's
// owner. Teardown frees them first, then resets the sessions, then removes the folder. Engine
// errors are turned into result codes by a helper, so most tests compare codes instead of catching
// exceptions.
class EngineTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        folder = std::make_unique<test::TTempFolder>("velmora-engine");
        dir = folder->GetPath();
        owner = std::make_unique<TComponent>(nullptr);
    }
    void TearDown() override {
        owner.reset();
        ResetSessions();
        folder.reset();
        VelmoraTest::TearDown();
    }
    String File(const char* Name = "test.db") const { return S((fs::path(dir) / Name).string()); }
    Integer Sql(const String& Text, TParams* Params = nullptr) {
        return Session()->OpenDatabase(File())->Execute(Text, Params);
    }
    // The database is named by its file path, with no alias needed. The table belongs to the
    // owner, so a test deletes it only when it must be gone earlier.
    TTable* Table(const String& Name) {
        auto* t = new TTable(owner.get());
        t->SetDatabaseName(File());
        t->SetTableName(Name);
        return t;
    }
    TQuery* Query(const String& Text) {
        auto* q = new TQuery(owner.get());
        q->SetDatabaseName(File());
        q->GetSQL()->SetText(Text);
        return q;
    }
    // Numbers(ID 1..Count, Name "n1"...).
    void MakeNumbers(Integer Count) {
        Sql(u"CREATE TABLE Numbers (ID INTEGER PRIMARY KEY, Name VARCHAR(20))");
        // The recursive query counts from 1 to Count inside SQLite, so one statement fills the
        // table whatever its size.
        Sql(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + IntToStr(Count) +
            u") INSERT INTO Numbers SELECT x, 'n' || x FROM c");
    }
    // People(Last, First, Age) with a compound index and a case-insensitive one.
    void MakePeople() {
        Sql(u"CREATE TABLE People (Last VARCHAR(20), First VARCHAR(20), Age INTEGER)");
        Sql(u"CREATE INDEX ByName ON People (Last, First)");
        Sql(u"CREATE INDEX ByLastNoCase ON People (Last COLLATE NOCASE)");
        Sql(u"CREATE INDEX ByAgeDesc ON People (Age DESC)");
        // Rows chosen for what they tell apart: three Smiths give a partial key several matches,
        // the lower-case jones separates binary from case-insensitive order, and Dee's missing age
        // shows where nulls sort.
        Sql(u"INSERT INTO People VALUES ('Smith','Ann',30), ('Smith','Bob',40), ('jones','Cid',25), "
            u"('Brown','Dee',NULL), ('Smith','Al',50), ('Young','Eve',35)");
    }
    std::vector<String> Column(TDataSet* D, const String& Field) { return test::Column(D, Field); }
    // Takes what follows FROM, condition included, and asks the file through a new query, so the
    // answer does not rest on the buffers of the dataset under test.
    Integer Count(const String& Where) {
        TQuery* q = Query(u"SELECT count(*) AS N FROM " + Where);
        q->Open();
        Integer n = q->FieldByName(u"N")->GetAsInteger();
        delete q;
        return n;
    }

    std::unique_ptr<test::TTempFolder> folder;
    std::string dir;
    std::unique_ptr<TComponent> owner;
};

// Runs Body and answers the engine error it raised (code 0 when none).
template <class TBody> DBIResult EngineCode(TBody&& Body, String* Message = nullptr) {
    // Only engine errors are caught; another exception goes on and fails the test. Message is
    // written only when an error was raised, so after a clean run it keeps its former text.
    try {
        Body();
    } catch (const EDBEngineError& e) {
        if (Message) *Message = e.Message();
        EXPECT_GE(e.GetErrorCount(), 1);
        return e.GetErrorCode();
    }
    return DBIERR_NONE;
}

// ---------------------------------------------------------------- sessions and aliases

TEST_F(EngineTest, AliasesLiveInTheConfigurationFolderAndNameFilesOrFolders) {
    MakeNumbers(3);
    TSession* s = Session();
    // This alias names a database file, the next one a folder that holds such files. The two are
    // listed, opened and reported differently below.
    s->AddStandardAlias(u"Numbers", File(), u"");
    TStringList params;
    params.Add(u"PATH=" + S(dir));
    params.Add(u"SQLBASED=TRUE");
    s->AddAlias(u"Folder", u"SQLITE", &params);
    EXPECT_TRUE(FileExists(UserConfigFolder() + u"dbengine.ini"));

    TStringList names;
    s->GetAliasNames(&names);
    // The names come in the order they were added; sorted, Folder would stand first.
    EXPECT_EQ(names.GetText(), u"Numbers\nFolder\n");
    s->GetAliasParams(u"numbers", &names);
    EXPECT_EQ(names.GetValues(u"PATH"), File());
    EXPECT_EQ(s->GetAliasDriverName(u"Folder"), u"SQLITE");

    // For the file alias the tables inside the file are listed, for the folder alias the database
    // files in it, here with their extension.
    s->GetTableNames(u"Numbers", u"*", false, false, &names);
    EXPECT_EQ(names.GetText(), u"Numbers\n");
    s->GetTableNames(u"Folder", u"*", true, false, &names);
    EXPECT_EQ(names.GetText(), u"test.db\n");

    // A file alias opens its file; the folder alias opens a table file by name
    // and is SQL-based, so both branches of the callers can be taken.
    TTable* t = Table(u"Numbers");
    t->SetDatabaseName(u"Numbers");
    t->Open();
    // Without SQLBASED=TRUE the database counts as a local one, and its tables have record
    // numbers. The folder alias sets it, and the table opened through it is not sequenced.
    EXPECT_FALSE(t->GetDatabase()->GetIsSQLBased());
    EXPECT_TRUE(t->IsSequenced());
    EXPECT_EQ(t->GetRecordCount(), 3);
    t->Close();
    TTable* f = Table(u"test.db");
    f->SetDatabaseName(u"Folder");
    EXPECT_EQ(EngineCode([&] { f->Open(); }), DBIERR_NOSUCHTABLE); // the file holds Numbers, not "test"
    Sql(u"CREATE TABLE test (X INTEGER)");
    // The same component that just failed to open succeeds once the table exists: a failed open
    // leaves nothing that stands in the way of the next.
    f->Open();
    EXPECT_TRUE(f->GetDatabase()->GetIsSQLBased());
    EXPECT_FALSE(f->IsSequenced());

    s->GetDatabaseNames(&names);
    EXPECT_GE(names.IndexOf(u"Numbers"), 0);
    EXPECT_EQ(EngineCode([&] { s->GetAliasParams(u"Nope", &names); }), DBIERR_UNKNOWNALIAS);
    // An alias name already taken is refused instead of being overwritten.
    EXPECT_EQ(EngineCode([&] { s->AddStandardAlias(u"Numbers", File(), u""); }), DBIERR_INVALIDPARAM);
    f->Close();
    s->DeleteAlias(u"Folder");
    EXPECT_FALSE(s->IsAlias(u"Folder"));
}

TEST_F(EngineTest, SessionsKeepTheirOwnDatabasesAndPrompts) {
    MakeNumbers(2);
    TSession* second = Sessions()->OpenSession(u"Second");
    EXPECT_EQ(Sessions()->FindSession(u"second"), second);
    // The empty name stands for the default session, and names are matched without regard to case,
    // as "second" shows.
    EXPECT_EQ(Sessions()->FindSession(u""), Session());
    EXPECT_EQ(Session()->GetPrivateDir(), GetTempDirectory());
    // The path lies in the test's folder but nothing was made there: a private folder must exist
    // before it is set.
    EXPECT_EQ(EngineCode([&] { Session()->SetPrivateDir(File("missing")); }), DBIERR_CANTOPEN);

    // The password prompt answers through the scripted service.
    EXPECT_FALSE(Session()->GetPassword());
    SetPasswordPrompt([](const String&, String& P) {
        P = u"secret";
        return true;
    });
    // With no prompt set the call above answers false. Now the scripted prompt answers, and the
    // password it gives joins the session's list.
    EXPECT_TRUE(Session()->GetPassword());
    EXPECT_EQ(Session()->GetPasswords(), std::vector<String>{u"secret"});

    // An alias that asks for a login: cancelled, then answered.
    TStringList params;
    params.Add(u"PATH=" + File());
    params.Add(u"PASSWORD REQUIRED=TRUE");
    Session()->AddAlias(u"Guarded", u"SQLITE", &params);
    auto* db = new TDatabase(owner.get());
    db->SetDatabaseName(u"G");
    db->SetAliasName(u"Guarded");
    // No login prompt has been set yet, which counts as the user giving up, and the open fails.
    EXPECT_EQ(EngineCode([&] { db->Open(); }), DBIERR_INVALIDPASSWORD);
    SetLoginPrompt([](const String&, String& User, String& Password) {
        User = u"ann";
        Password = u"pw";
        return true;
    });
    db->Open();
    // What the prompt answered is written into the database's own parameters.
    EXPECT_EQ(db->GetParams()->GetValues(u"USER NAME"), u"ann");
    EXPECT_NE(db->GetHandle(), nullptr);
    EXPECT_NE(db->GetLocale(), nullptr);

    TTable* t = Table(u"Numbers");
    // G is the name of the component, not of a file or an alias. The table must find the open
    // database of that name and attach to it, which is why it counts as one of its datasets and is
    // closed along with it.
    t->SetDatabaseName(u"G");
    t->Open();
    EXPECT_EQ(t->GetDatabase(), db);
    EXPECT_EQ(db->GetDataSetCount(), 1);
    db->Close();
    EXPECT_FALSE(t->GetActive());
}

// ---------------------------------------------------------------- browsing and the window

TEST_F(EngineTest, NotificationOrderIsThePlatformsOwn) {
    MakeNumbers(20);
    // The opening case is written here because it must begin from a closed table; the others come
    // from a shared list.
    std::vector<test::TOrderCase> table = {
        {"open", [](TDataSet* d) { d->Close(); }, [](TDataSet* d) { d->Open(); },
         {"BeforeOpen", "ActiveChanged(on)", "ds.OnStateChange", "ds.OnDataChange(nil)", "AfterOpen", "AfterScroll"}},
    };
    for (const test::TOrderCase& c : test::DataLinkOrderTable()) table.push_back(c);
    for (const test::TOrderCase& c : table) {
        Log log;
        // Every case gets a new table, source and link, so that position and state left by one
        // case cannot change the order seen in the next.
        TTable* d = Table(u"Numbers");
        d->Open();
        TDataSource s(nullptr);
        s.SetDataSet(d);
        TRecordingLink l(&log);
        l.SetDataSource(&s);
        l.SetBufferCount(5);
        // The arrangement runs before the event recorder is attached. The link has been writing to
        // the log since it was made, so the log is still cleared before the act.
        if (c.Arrange) c.Arrange(d);
        test::RecordEvents(d, &s, log);
        log.clear();
        c.Act(d);
        EXPECT_EQ(log, c.Expected) << c.Name;
        // Unhooked before the table is deleted, so that the table's end does not run through a
        // link and source about to go themselves.
        l.SetDataSource(nullptr);
        delete d;
    }
}

// A descendant sees the engine's steps in the order the pack's tables
// override them.
class THookedTable : public TTable {
public:
    // The log belongs to the test; the table only keeps a pointer to it. Each override writes its
    // name before calling the inherited method, so a step that runs inside another appears after
    // it in the log.
    explicit THookedTable(TComponent* AOwner, Log* L) : TTable(AOwner), FLog(L) {}

protected:
    hDBICur CreateHandle() override {
        FLog->push_back("CreateHandle");
        return TTable::CreateHandle();
    }
    // The flag tells a real open from one made just to learn the columns, and the two are logged
    // under different names.
    void OpenCursor(Boolean InfoQuery) override {
        FLog->push_back(InfoQuery ? "OpenCursor(info)" : "OpenCursor");
        TTable::OpenCursor(InfoQuery);
    }
    void InitFieldDefs() override {
        FLog->push_back("InitFieldDefs");
        TTable::InitFieldDefs();
    }
    void PrepareCursor() override {
        FLog->push_back("PrepareCursor");
        TTable::PrepareCursor();
    }
    Integer GetNextRecords() override {
        FLog->push_back("GetNextRecords");
        return TTable::GetNextRecords();
    }
    void DoAfterOpen() override {
        FLog->push_back("DoAfterOpen");
        TTable::DoAfterOpen();
    }
    void DoBeforePost() override {
        FLog->push_back("DoBeforePost");
        TTable::DoBeforePost();
    }
    void DoOnCalcFields() override {
        FLog->push_back("DoOnCalcFields");
        TTable::DoOnCalcFields();
    }
    void CloseCursor() override {
        FLog->push_back("CloseCursor");
        TTable::CloseCursor();
    }

private:
    Log* FLog;
};

TEST_F(EngineTest, DescendantHooksRunInThePlatformsOrder) {
    MakeNumbers(3);
    Log log;
    auto* t = new THookedTable(owner.get(), &log);
    t->SetDatabaseName(File());
    t->SetTableName(u"Numbers");
    // Both fields are made by the program before the table opens, so the table makes none of its
    // own. Twice is calculated and has no column in the file.
    auto* twice = new TIntegerField(owner.get());
    twice->SetFieldName(u"Twice");
    twice->SetFieldKind(fkCalculated);
    auto* id = new TIntegerField(owner.get());
    id->SetFieldName(u"ID");
    id->SetDataSet(t);
    twice->SetDataSet(t);
    // Sets Twice from ID, for example 14 from 7. It reads the fields through the dataset it is
    // handed.
    t->OnCalcFields = [&](TDataSet* D) { D->FieldByName(u"Twice")->SetAsInteger(D->FieldByName(u"ID")->GetAsInteger() * 2); };
    t->Open();
    // The table has three rows, yet one fetch and one calculation are logged: with no link
    // attached the window holds a single record.
    EXPECT_EQ(log, (Log{"OpenCursor", "CreateHandle", "InitFieldDefs", "PrepareCursor", "GetNextRecords",
                        "DoOnCalcFields", "DoAfterOpen"}));
    EXPECT_EQ(twice->GetAsInteger(), 2);
    log.clear();
    t->Edit();
    id->SetAsInteger(7);
    t->Post();
    EXPECT_NE(std::find(log.begin(), log.end(), "DoBeforePost"), log.end());
    // ID was changed from 1 to 7, so the calculated value must have been worked out again by the
    // time the post is done.
    EXPECT_EQ(twice->GetAsInteger(), 14);
    log.clear();
    t->Close();
    EXPECT_EQ(log, (Log{"CloseCursor"}));
    log.clear();
    t->UpdateFieldDefs(); // closed: opened for information only
    // InitFieldDefs comes first here because it is the step that opens the cursor, reads the
    // columns and closes it again. On a normal open it runs inside an open already under way.
    EXPECT_EQ(log, (Log{"InitFieldDefs", "OpenCursor(info)", "CreateHandle", "CloseCursor"}));
    // The two definitions are the file's columns, ID and Name; the calculated field is not among
    // them.
    EXPECT_EQ(t->GetFieldDefs()->GetCount(), 2);
}

TEST_F(EngineTest, WindowScrollsOverTheFileBothWays) {
    MakeNumbers(50);
    TTable* t = Table(u"Numbers");
    t->Open();
    TDataSource src(nullptr);
    src.SetDataSet(t);
    TRecordingLink link;
    link.SetDataSource(&src);
    link.SetBufferCount(5);
    EXPECT_EQ(link.Visible(u"ID"), (std::vector<String>{u"1", u"2", u"3", u"4", u"5"}));
    // Moving 7 from record 1 lands on 8. The window of five scrolls just far enough to show it, so
    // 8 is its last row and 4 its first.
    EXPECT_EQ(t->MoveBy(7), 7);
    EXPECT_EQ(link.Visible(u"ID"), (std::vector<String>{u"4", u"5", u"6", u"7", u"8"}));
    EXPECT_EQ(t->GetRecNo(), 8);
    t->Last();
    EXPECT_EQ(t->FieldByName(u"ID")->GetAsInteger(), 50);
    EXPECT_EQ(t->MoveBy(-12), -12);
    EXPECT_EQ(t->FieldByName(u"ID")->GetAsInteger(), 38);
    // From 38 there are only 37 records to go back over, so the move stops at record 1, answers
    // the distance really covered and sets Bof.
    EXPECT_EQ(t->MoveBy(-100), -37);
    EXPECT_TRUE(t->GetBof());
    t->SetRecNo(25);
    EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), u"n25");
    EXPECT_EQ(t->GetRecordCount(), 50);
    link.SetDataSource(nullptr);
}

// ---------------------------------------------------------------- editing

TEST_F(EngineTest, EditInsertAppendDeleteReachTheFile) {
    MakeNumbers(5);
    TTable* t = Table(u"Numbers");
    t->Open();
    t->Next();
    t->Edit();
    t->FieldByName(u"Name")->SetAsString(u"two");
    t->Post();
    EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), u"two");
    // Inserted while standing on record 2, but the file orders by ID. The dataset must follow the
    // posted record to its new place after 5 and still show ID 10.
    t->Insert();
    t->FieldByName(u"ID")->SetAsInteger(10);
    t->FieldByName(u"Name")->SetAsString(u"ten");
    t->Post();
    EXPECT_EQ(t->FieldByName(u"ID")->GetAsInteger(), 10);
    // Values are given in field order, ID and then Name, and the record is posted in the same
    // call.
    t->AppendRecord({Variant(11), Variant(u"eleven")});
    t->First();
    t->Delete();
    // With record 1 deleted the dataset stands on the one that followed it.
    EXPECT_EQ(t->FieldByName(u"ID")->GetAsInteger(), 2);

    // A second table reads the rows afresh, so the order and names compared come from the file and
    // not from the buffers that were edited.
    TTable* other = Table(u"Numbers");
    other->Open();
    EXPECT_EQ(Column(other, u"Name"), (std::vector<String>{u"two", u"n3", u"n4", u"n5", u"ten", u"eleven"}));
    EXPECT_EQ(Count(u"Numbers WHERE Name = 'two'"), 1);
}

// A post leaves a window of one record as it is rather than reading the
// record again; whatever the window, filter or later step, the dataset shows
// what reading the file again (Refresh) shows.
TEST_F(EngineTest, APostedRecordReadsAsTheFileHoldsIt) {
    Sql(u"CREATE TABLE Stock (ID INTEGER PRIMARY KEY, Name VARCHAR(20), Qty INTEGER DEFAULT 7)");
    Sql(u"INSERT INTO Stock VALUES (1, 'one', 1), (5, 'five', 5)");
    struct TCase {
        const char* Name;
        Integer Key;
        Integer Buffers;    // 0: no link
        Boolean Filtered;   // OnFilterRecord drops ID 3
        Boolean GiveQty;    // else the file fills it in
        Boolean EditCancel; // then an edit given up
    };
    // Every case adds its row to the same table, so the keys must differ from one another and from
    // the 1 and 5 already there.
    const TCase cases[] = {
        {"alone, file fills a value", 2, 0, false, false, false},
        {"alone, every value given", 4, 0, false, true, false},
        {"alone, edit given up", 6, 0, false, true, true},
        {"one-record link", 8, 1, false, false, false},
        {"window of three", 9, 3, false, false, false},
        {"filter drops the record", 3, 0, true, true, false},
        {"filter, window of three", 10, 3, true, false, false},
    };
    // Puts state, three field values and whether there is a bookmark into one string, so that one
    // comparison covers them and a failure prints the difference.
    auto shown = [](TTable* t) {
        std::string r = t->GetState() == dsBrowse ? "browse" : "editing";
        for (const char* f : {"ID", "Name", "Qty"}) r += " " + StringToUtf8(t->FieldByName(S(f))->GetAsString());
        r += t->GetBookmark().empty() ? " no-bookmark" : " bookmark";
        return r;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTable* t = Table(u"Stock");
        Integer filtered = 0;
        if (c.Filtered) {
            t->OnFilterRecord = [&](TDataSet* D, Boolean& Accept) {
                // Counted so that the test can tell that the filter really ran and the result did
                // not come out right by chance.
                ++filtered;
                Accept = D->FieldByName(u"ID")->GetAsInteger() != 3;
            };
            t->SetFiltered(true);
        }
        t->Open();
        TDataSource src(nullptr);
        TRecordingLink link;
        if (c.Buffers > 0) {
            src.SetDataSet(t);
            link.SetDataSource(&src);
            link.SetBufferCount(c.Buffers);
        }
        const Integer key = c.Key;
        t->Append();
        t->FieldByName(u"ID")->SetAsInteger(key);
        t->FieldByName(u"Name")->SetAsString(u"n" + IntToStr(key));
        // When Qty is left out the file puts in its default, 7, which the dataset does not know
        // until it reads the record back. This is the case where keeping the posted buffer unread
        // would show a wrong value.
        if (c.GiveQty) t->FieldByName(u"Qty")->SetAsInteger(key * 10);
        t->Post();
        if (c.EditCancel) {
            t->Edit();
            t->FieldByName(u"Name")->SetAsString(u"changed");
            t->Cancel();
        }
        const std::string posted = shown(t);
        const TBookmark mark = t->GetBookmark();
        // Taken before Refresh, which runs the filter again and would hide that it had not been
        // heard during the open and the post.
        const Integer heard = filtered;
        // Reads the file again; the snapshot taken just before must be equal to what shows now,
        // bookmark included.
        t->Refresh();
        EXPECT_EQ(posted, shown(t));
        EXPECT_EQ(mark, t->GetBookmark());
        if (c.Filtered) {
            EXPECT_GT(heard, 0);
        }
        // The cursor stands where the window says: stepping on reads the
        // neighbour the file has.
        if (!t->GetEof()) {
            // IDs rise along the table's order, so a cursor left in the wrong place would show
            // itself by stepping to the same ID or a smaller one.
            const Integer at = t->FieldByName(u"ID")->GetAsInteger();
            t->Next();
            if (!t->GetEof()) {
                EXPECT_GT(t->FieldByName(u"ID")->GetAsInteger(), at);
            }
        }
        if (c.Buffers > 0) link.SetDataSource(nullptr);
        delete t;
    }
    // Four cases leave Qty to the file, those with keys 2, 8, 9 and 10. The others store ten times
    // their key, and the two first rows hold 1 and 5, so none of them adds a 7.
    EXPECT_EQ(Count(u"Stock WHERE Qty = 7"), 4);
}

TEST_F(EngineTest, FailedPostOrDeleteLeavesFileAndDatasetAsTheyWere) {
    Sql(u"CREATE TABLE Items (Code VARCHAR(10) UNIQUE, Qty INTEGER CHECK (Qty >= 0))");
    Sql(u"CREATE TABLE Orders (Code VARCHAR(10) REFERENCES Items(Code))");
    Sql(u"INSERT INTO Items VALUES ('A', 1), ('B', 2)");
    Sql(u"INSERT INTO Orders VALUES ('A')");
    TTable* t = Table(u"Items");
    t->Open();
    t->Next();
    t->Edit();
    // The dataset stands on B, and renaming it to A breaks the UNIQUE rule. SQLite's own text must
    // reach the message.
    t->FieldByName(u"Code")->SetAsString(u"A");
    t->FieldByName(u"Qty")->SetAsInteger(7);
    String msg;
    EXPECT_EQ(EngineCode([&] { t->Post(); }, &msg), DBIERR_KEYVIOL);
    EXPECT_NE(msg.find(u"UNIQUE"), String::npos);
    // The dataset is still editing and still holds the values typed, so the user can correct them
    // and post again.
    EXPECT_EQ(t->GetState(), dsEdit);
    EXPECT_EQ(t->FieldByName(u"Code")->GetAsString(), u"A");
    EXPECT_EQ(t->FieldByName(u"Qty")->GetAsInteger(), 7);
    t->FieldByName(u"Code")->SetAsString(u"C");
    // The code is now free, so the CHECK rule on Qty is what refuses the record, and it has an
    // error code of its own.
    t->FieldByName(u"Qty")->SetAsInteger(-1);
    EXPECT_EQ(EngineCode([&] { t->Post(); }), DBIERR_CONSTRAINT);
    t->Cancel();
    // After two refused posts and a cancel, the row in the file is as it was first inserted.
    EXPECT_EQ(Count(u"Items WHERE Code = 'B' AND Qty = 2"), 1);

    t->Insert();
    t->FieldByName(u"Code")->SetAsString(u"B");
    EXPECT_EQ(EngineCode([&] { t->Post(); }), DBIERR_KEYVIOL);
    // A refused new record stays in insert state, not edit, so a later post would still add it.
    EXPECT_EQ(t->GetState(), dsInsert);
    t->Cancel();
    EXPECT_EQ(Count(u"Items"), 2);

    // A record another table refers to stays.
    t->First();
    // Orders refers to A. SQLite by default enforces such references only when a connection asks
    // for it, so this also shows that the engine's connection does.
    EXPECT_EQ(EngineCode([&] { t->Delete(); }), DBIERR_FOREIGNKEY);
    EXPECT_EQ(t->FieldByName(u"Code")->GetAsString(), u"A");
    EXPECT_EQ(Count(u"Items"), 2);

    // A record another connection deleted is reported when posted.
    t->Next();
    t->Edit();
    // The row goes after the edit has begun and before the post. The post must report it instead
    // of ending quietly with nothing written.
    Sql(u"DELETE FROM Items WHERE Code = 'B'");
    t->FieldByName(u"Qty")->SetAsInteger(3);
    EXPECT_EQ(EngineCode([&] { t->Post(); }), DBIERR_RECDELETED);
}

TEST_F(EngineTest, ReadOnlyTablesAndAnswersRefuseWrites) {
    MakeNumbers(3);
    TTable* t = Table(u"Numbers");
    t->SetReadOnly(true);
    t->Open();
    EXPECT_FALSE(t->GetCanModify());
    EXPECT_THROW(t->Edit(), EDatabaseError);
    TQuery* q = Query(u"SELECT ID, Name FROM Numbers");
    q->Open();
    // A query that does not ask for a live answer cannot be changed, with no read-only setting
    // needed.
    EXPECT_FALSE(q->GetCanModify());
    EXPECT_THROW(q->Edit(), EDatabaseError);
}

// ---------------------------------------------------------------- indexes, keys, ranges

TEST_F(EngineTest, IndexDefinitionsComeFromTheFile) {
    MakePeople();
    Sql(u"CREATE UNIQUE INDEX ByFirst ON People (First)");
    TTable* t = Table(u"People");
    t->GetIndexDefs()->Update();
    t->UpdateIndexDefs();
    TIndexDefs* ix = t->GetIndexDefs();
    ASSERT_GE(ix->GetCount(), 4);
    // The fields of a compound index are joined by a semicolon, in index order.
    EXPECT_EQ(ix->Find(u"ByName")->GetFields(), u"Last;First");
    EXPECT_TRUE(ix->Find(u"ByLastNoCase")->GetOptions().Contains(ixCaseInsensitive));
    EXPECT_TRUE(ix->Find(u"ByAgeDesc")->GetOptions().Contains(ixDescending));
    EXPECT_TRUE(ix->Find(u"ByFirst")->GetOptions().Contains(ixUnique));
    t->Open();
    // Adding and deleting an index on the open table must show in its definitions at once, without
    // another update call.
    t->AddIndex(u"ByAge", u"Age", {});
    EXPECT_GE(t->GetIndexDefs()->IndexOf(u"ByAge"), 0);
    t->DeleteIndex(u"ByAge");
    EXPECT_LT(t->GetIndexDefs()->IndexOf(u"ByAge"), 0);
    EXPECT_EQ(EngineCode([&] { t->SetIndexName(u"Nope"); }), DBIERR_NOSUCHINDEX);
}

TEST_F(EngineTest, OrdersKeysAndRangesOnSingleAndCompoundIndexes) {
    MakePeople();
    TTable* t = Table(u"People");
    t->SetIndexName(u"ByName");
    t->Open();
    EXPECT_EQ(t->GetIndexFieldCount(), 2);
    EXPECT_EQ(t->GetIndexFields(1)->GetFieldName(), u"First");
    // Binary order: the lower-case name comes last.
    EXPECT_EQ(Column(t, u"First"), (std::vector<String>{u"Dee", u"Al", u"Ann", u"Bob", u"Eve", u"Cid"}));

    EXPECT_TRUE(t->FindKey({Variant(u"Smith"), Variant(u"Bob")}));
    EXPECT_EQ(t->FieldByName(u"Age")->GetAsInteger(), 40);
    // A key with fewer values than the index has fields matches on the leading ones: of Al, Ann
    // and Bob the first in order is Al.
    EXPECT_TRUE(t->FindKey({Variant(u"Smith")})); // the first of the partial key
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Al");
    EXPECT_FALSE(t->FindKey({Variant(u"Smyth")}));
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Al"); // no move
    // No name begins with Sn. Smith sorts before it, so the nearest record at or after the key is
    // Young.
    t->FindNearest({Variant(u"Sn")});
    EXPECT_EQ(t->FieldByName(u"Last")->GetAsString(), u"Young");

    // SetKey / EditKey / GotoKey with a key field count.
    t->SetKey();
    t->FieldByName(u"Last")->SetAsString(u"Smith");
    t->FieldByName(u"First")->SetAsString(u"Ann");
    EXPECT_TRUE(t->GotoKey());
    EXPECT_EQ(t->FieldByName(u"Age")->GetAsInteger(), 30);
    // EditKey keeps the values of the last key, Smith and Ann. With the field count at 1 only
    // Smith is compared, so Al is found and not Ann.
    t->EditKey();
    t->SetKeyFieldCount(1);
    EXPECT_TRUE(t->GotoKey());
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Al");

    t->SetRange({Variant(u"Smith")}, {Variant(u"Smith")});
    EXPECT_TRUE(t->GetRanged());
    EXPECT_EQ(Column(t, u"First"), (std::vector<String>{u"Al", u"Ann", u"Bob"}));
    EXPECT_EQ(t->GetRecordCount(), 3);
    // The two ends may have different lengths. The start Smith, Ann leaves out Al, and the end
    // Young, given by last name alone, takes in Young, Eve.
    t->SetRange({Variant(u"Smith"), Variant(u"Ann")}, {Variant(u"Young")});
    EXPECT_EQ(Column(t, u"First"), (std::vector<String>{u"Ann", u"Bob", u"Eve"}));
    t->SetRangeStart();
    t->FieldByName(u"Last")->SetAsString(u"Smith");
    t->FieldByName(u"First")->SetAsString(u"Ann");
    // Set while the start is being filled, so it applies to the start only: Smith, Ann is shut
    // out, while the end at Smith still lets in Bob.
    t->SetKeyExclusive(true);
    t->SetRangeEnd();
    t->FieldByName(u"Last")->SetAsString(u"Smith");
    t->ApplyRange();
    EXPECT_EQ(Column(t, u"First"), (std::vector<String>{u"Bob"}));
    t->CancelRange();
    EXPECT_EQ(t->GetRecordCount(), 6);

    // The case-insensitive index finds either case; the descending one
    // orders from the top with its nulls last.
    t->SetIndexName(u"ByLastNoCase");
    EXPECT_TRUE(t->FindKey({Variant(u"JONES")}));
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Cid");
    t->SetIndexName(u"ByAgeDesc");
    // Ages run 50, 40, 35, 30, 25 and then Dee's null. SQLite holds null to be smaller than every
    // value, so it comes last going down and first going up.
    EXPECT_EQ(Column(t, u"First"), (std::vector<String>{u"Al", u"Bob", u"Eve", u"Ann", u"Cid", u"Dee"}));
    t->SetIndexFieldNames(u"Age");
    EXPECT_EQ(Column(t, u"Age"), (std::vector<String>{u"", u"25", u"30", u"35", u"40", u"50"}));
    EXPECT_TRUE(t->FindKey({Variant(35)}));
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Eve");
    // The index field is an integer and the key is not a number. The call fails before moving, and
    // the dataset must be back in browse state, not left in key entry.
    EXPECT_EQ(EngineCode([&] { t->FindKey({Variant(u"old")}); }), DBIERR_TYPEMISMATCH);
    EXPECT_EQ(t->GetState(), dsBrowse);
    EXPECT_EQ(EngineCode([&] { t->SetIndexFieldNames(u"Height"); }), DBIERR_NOSUCHFIELD);
}

// The seeking cursor against a plain ORDER BY over the same rows, with nulls,
// duplicates, mixed case and descending fields, read forwards, backwards and
// by record number.
TEST_F(EngineTest, SeekingCursorMatchesAPlainOrderBy) {
    Sql(u"CREATE TABLE R (A INTEGER, B VARCHAR(5))");
    Sql(u"CREATE INDEX RAB ON R (A DESC, B COLLATE NOCASE)");
    // A fixed seed, so the rows are the same on every run and a failure can be repeated.
    std::mt19937 rnd(7);
    const Char* texts[] = {u"a", u"B", u"b", u"c", u"A"};
    for (int i = 0; i < 60; ++i) {
        TParams p;
        // A is null or 0 to 5, and B is null or one of three letters when case is ignored. That
        // makes at most 7 times 4, or 28, keys for 60 rows, so duplicates are certain.
        p.CreateParam(ftInteger, u"a", ptInput)->SetValue(rnd() % 5 == 0 ? Variant::Null() : Variant(Integer(rnd() % 6)));
        p.CreateParam(ftString, u"b", ptInput)->SetValue(rnd() % 6 == 0 ? Variant::Null() : Variant(texts[rnd() % 5]));
        Sql(u"INSERT INTO R VALUES (:a, :b)", &p);
    }
    // The rowid ends the order, so records with equal keys have one fixed sequence to compare
    // against.
    TQuery* plain = Query(u"SELECT rowid AS K, A, B FROM R ORDER BY A DESC, B COLLATE NOCASE, rowid");
    plain->Open();
    std::vector<String> expected = Column(plain, u"K");
    // The first record of each key, as the plain order has it.
    std::vector<std::tuple<Variant, Variant, String>> firsts;
    // Two keys are the same when each part is null in both or equal in both, with texts compared
    // without case as the index does. Rows come in order, so the first of a new key is the one a
    // search must find.
    for (plain->First(); !plain->GetEof(); plain->Next()) {
        Variant a = plain->FieldByName(u"A")->GetAsVariant(), b = plain->FieldByName(u"B")->GetAsVariant();
        Boolean seen = false;
        for (const auto& [fa, fb, k] : firsts)
            if (VarIsNull(fa) == VarIsNull(a) && (VarIsNull(a) || fa.AsInteger() == a.AsInteger()) &&
                VarIsNull(fb) == VarIsNull(b) && (VarIsNull(b) || CompareText(fb.AsString(), b.AsString()) == 0))
                seen = true;
        if (!seen) firsts.emplace_back(a, b, plain->FieldByName(u"K")->GetAsString());
    }

    // Copies R with its rowids as a real column, K, so that the table under test can show which
    // source row each record is.
    Sql(u"CREATE TABLE R2 AS SELECT rowid AS K, A, B FROM R");
    Sql(u"CREATE INDEX R2AB ON R2 (A DESC, B COLLATE NOCASE)");
    TTable* t = Table(u"R2");
    t->SetIndexName(u"R2AB");
    t->Open();
    TDataSource src(nullptr);
    src.SetDataSet(t);
    TRecordingLink link;
    link.SetDataSource(&src);
    link.SetBufferCount(7);
    std::vector<String> forward, backward;
    // The window of seven is smaller than the table, so both walks have to fetch past its edges in
    // their own direction.
    for (t->First(); !t->GetEof(); t->Next()) forward.push_back(t->FieldByName(u"K")->GetAsString());
    for (t->Last(); !t->GetBof(); t->Prior()) backward.push_back(t->FieldByName(u"K")->GetAsString());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    for (Integer n : {1, 17, 33, 60}) {
        t->SetRecNo(n);
        // Record numbers count from 1 and the vector from 0, hence the n - 1. 1 and 60 are the two
        // ends of the table.
        EXPECT_EQ(t->FieldByName(u"K")->GetAsString(), expected[static_cast<size_t>(n - 1)]);
        EXPECT_EQ(t->GetRecNo(), n);
    }
    for (const auto& [a, b, k] : firsts) {
        // The keys include those with a null in one part or both, which must be found as well, and
        // the first duplicate must be the answer.
        ASSERT_TRUE(t->FindKey({a, b})) << StringToUtf8(VarToStr(a) + u"/" + VarToStr(b));
        EXPECT_EQ(t->FieldByName(u"K")->GetAsString(), k) << StringToUtf8(VarToStr(a) + u"/" + VarToStr(b));
    }
    link.SetDataSource(nullptr);
}

// Texts are read as the file's bytes and made UTF-16 when a field reads
// them (plain ASCII) or at once (anything else): each kind must read, order,
// seek, filter and survive an edit and the buffer window alike.
TEST_F(EngineTest, TextsOfEveryKindReadOrderAndSeekTheSame) {
    Sql(u"CREATE TABLE W (ID INTEGER PRIMARY KEY, Name VARCHAR(20), N INTEGER)");
    Sql(u"CREATE INDEX WName ON W (Name)");
    const std::vector<String> texts = {u"plain",   u"caf\u00e9",      u"",        u"\U0001F600 smile", u"Zed",
                                       u"a b",      u"\u4e2d\u6587", u"zz tail", u"123",              u"M"};
    // IDs are the position plus 1, so "plain" is row 1 and the empty text row 3.
    for (size_t i = 0; i < texts.size(); ++i) {
        TParams p;
        p.CreateParam(ftInteger, u"id", ptInput)->SetValue(Variant(Integer(i + 1)));
        p.CreateParam(ftString, u"name", ptInput)->SetValue(Variant(texts[i]));
        Sql(u"INSERT INTO W VALUES (:id, :name, 0)", &p);
    }
    // Three values that do not start out as text: a null; a number, which the column's text
    // affinity stores as "42"; and a blob whose bytes 41 C3 A9 are UTF-8 for A with an acute e.
    // The null is expected to read as an empty string.
    Sql(u"INSERT INTO W VALUES (11, NULL, 0), (12, 42, 0), (13, CAST(x'41C3A9' AS BLOB), 0)");
    std::vector<String> all = texts;
    all.insert(all.end(), {String(), u"42", u"A\u00e9"});

    // SQLite's own sort gives the order expected from the index: the null first, then the texts by
    // their bytes, then the blob.
    TQuery* plain = Query(u"SELECT ID FROM W ORDER BY Name, rowid");
    plain->Open();
    std::vector<String> order = Column(plain, u"ID");

    TTable* t = Table(u"W");
    t->Open();
    TDataSource src(nullptr);
    src.SetDataSet(t);
    TRecordingLink link;
    link.SetDataSource(&src);
    link.SetBufferCount(4);
    // The first pass walks forwards, the second backwards, through a window of four over 13 rows,
    // so texts are read again after moving between buffers.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<String> read;
        if (pass == 0)
            for (t->First(); !t->GetEof(); t->Next()) read.push_back(t->FieldByName(u"Name")->GetAsString());
        else {
            for (t->Last(); !t->GetBof(); t->Prior()) read.push_back(t->FieldByName(u"Name")->GetAsString());
            std::reverse(read.begin(), read.end());
        }
        EXPECT_EQ(read, all) << "pass " << pass;
    }
    EXPECT_TRUE(t->FieldByName(u"Name")->GetIsNull() == false);
    t->SetIndexName(u"WName");
    EXPECT_EQ(Column(t, u"ID"), order);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue; // an empty key is a null key: row 11 comes first
        ASSERT_TRUE(t->FindKey({Variant(texts[i])})) << i;
        EXPECT_EQ(t->FieldByName(u"ID")->GetAsInteger(), Integer(i + 1));
        // An edit of another field writes the text back as it was read.
        t->Edit();
        // Changes N alone. The post must not alter the text, which is checked on the field now and
        // in the file after the table is closed.
        t->FieldByName(u"N")->SetAsInteger(Integer(i));
        t->Post();
        EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), texts[i]);
    }
    link.SetDataSource(nullptr);
    t->Close();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        // Finds the row by its text and by the N written for it, so a count of 1 means that the
        // text in the file still equals the original and that the edit went to the right row.
        TQuery* q = Query(u"SELECT count(*) AS N FROM W WHERE Name = :n AND N = " + IntToStr(Integer(i)));
        q->GetParams()->ParamByName(u"n")->SetValue(Variant(texts[i]));
        q->Open();
        EXPECT_EQ(q->FieldByName(u"N")->GetAsInteger(), 1) << i;
        delete q;
    }
    // Goes back to the file's own order, so the filtered IDs come out as 2 and then 5. The
    // filter's text holds a character outside ASCII on purpose.
    t->SetIndexName(String());
    t->SetFilter(u"Name = 'caf\u00e9' or Name = 'Zed'");
    t->SetFiltered(true);
    t->Open();
    EXPECT_EQ(Column(t, u"ID"), (std::vector<String>{u"2", u"5"}));
}

TEST_F(EngineTest, LocateAndLookupThroughTheIndexOrByScanning) {
    MakePeople();
    TTable* t = Table(u"People");
    t->SetIndexName(u"ByName");
    t->Open();
    EXPECT_TRUE(t->Locate(u"Last;First", VarArrayOf({Variant(u"Smith"), Variant(u"Bob")}), {}));
    EXPECT_EQ(t->FieldByName(u"Age")->GetAsInteger(), 40);
    // With both options set, "JON" matches the beginning of "jones" although the case differs.
    EXPECT_TRUE(t->Locate(u"Last", Variant(u"JON"), {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Cid");
    // No age is 99. A search that fails leaves the dataset where it stood, on Cid.
    EXPECT_FALSE(t->Locate(u"Age", Variant(99), {}));
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Cid");
    // Lookup answers a value from another record without moving to it, and null when there is no
    // match; the check after both calls finds the dataset still on Cid.
    EXPECT_EQ(t->Lookup(u"Last;First", VarArrayOf({Variant(u"Young"), Variant(u"Eve")}), u"Age").AsInteger(), 35);
    EXPECT_TRUE(VarIsNull(t->Lookup(u"First", Variant(u"Zed"), u"Age")));
    EXPECT_EQ(t->FieldByName(u"First")->GetAsString(), u"Cid");
}

TEST_F(EngineTest, BookmarksStayValidAcrossPostsAndDeletes) {
    MakeNumbers(10);
    TTable* t = Table(u"Numbers");
    // By name the order is n1, n10, n2 and so on, so the bookmarks are tested in an order that
    // differs from that of the IDs.
    t->SetIndexFieldNames(u"Name");
    t->Open();
    t->FindKey({Variant(u"n5")});
    TBookmark five = t->GetBookmark();
    t->First();
    TBookmark first = t->GetBookmark();
    t->Insert();
    t->FieldByName(u"ID")->SetAsInteger(0);
    // "a" sorts before n1, so the new record goes in ahead of both bookmarks. With n3 deleted
    // between them as well, a bookmark that held a position and not a record would now point
    // wrongly.
    t->FieldByName(u"Name")->SetAsString(u"a");
    t->Post();
    t->FindKey({Variant(u"n3")});
    t->Delete();
    EXPECT_TRUE(t->BookmarkValid(five));
    t->GotoBookmark(five);
    EXPECT_EQ(t->FieldByName(u"ID")->GetAsInteger(), 5);
    EXPECT_EQ(t->CompareBookmarks(first, five), CMPLess); // n1 before n5 in name order
    t->FindKey({Variant(u"n1")});
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(first));
    // The bookmarked record itself is gone: the test for validity answers false, and going there
    // raises an error instead of landing on a neighbour.
    EXPECT_THROW(t->GotoBookmark(first), EDatabaseError);
}

// ---------------------------------------------------------------- masters

TEST_F(EngineTest, DetailTableFollowsItsMaster) {
    Sql(u"CREATE TABLE Customers (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30))");
    Sql(u"CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Amount DOUBLE)");
    Sql(u"CREATE INDEX ByCust ON Orders (CustNo)");
    Sql(u"INSERT INTO Customers VALUES (1, 'Alpha'), (2, 'Beta'), (3, 'Gamma')");
    Sql(u"INSERT INTO Orders VALUES (10, 1, 5.5), (11, 2, 7), (12, 1, 8), (13, 2, 1)");
    TTable* master = Table(u"Customers");
    master->Open();
    auto* src = new TDataSource(owner.get());
    src->SetDataSet(master);
    TTable* detail = Table(u"Orders");
    detail->SetIndexName(u"ByCust");
    detail->SetMasterSource(src);
    // Names the master's field whose value limits the detail, matched against the field of the
    // index ByCust.
    detail->SetMasterFields(u"CustNo");
    detail->Open();
    EXPECT_EQ(Column(detail, u"OrderNo"), (std::vector<String>{u"10", u"12"}));
    master->Next();
    // Only the master was moved; the open detail takes the new customer's orders by itself.
    EXPECT_EQ(Column(detail, u"OrderNo"), (std::vector<String>{u"11", u"13"}));
    EXPECT_EQ(detail->GetRecordCount(), 2);
    master->Next();
    EXPECT_TRUE(detail->IsEmpty());
    // A new detail record takes its master's key.
    detail->Insert();
    detail->FieldByName(u"Amount")->SetAsFloat(2.5);
    // Neither key was given. CustNo comes from the master, which stands on customer 3, and SQLite
    // numbers OrderNo itself because it is the integer primary key.
    detail->Post();
    EXPECT_EQ(detail->FieldByName(u"CustNo")->GetAsInteger(), 3);
    EXPECT_EQ(Count(u"Orders WHERE CustNo = 3"), 1);
    master->Close();
    // The four orders first inserted and the one added above.
    EXPECT_EQ(detail->GetRecordCount(), 5); // the master gone, all records show
}

// ---------------------------------------------------------------- queries

TEST_F(EngineTest, QueriesTakeParametersFromValuesAndFromAMaster) {
    MakePeople();
    TQuery* q = Query(u"SELECT First, Age FROM People WHERE Last = :last AND Age > :age ORDER BY Age");
    // The parameters are there as soon as the text is set, before the query is prepared or opened.
    ASSERT_EQ(q->GetParamCount(), 2);
    q->ParamByName(u"last")->SetAsString(u"Smith");
    q->ParamByName(u"age")->SetAsInteger(35);
    q->Prepare();
    EXPECT_TRUE(q->GetPrepared());
    q->Open();
    // The Smiths are 30, 40 and 50 years old. Above 35 that leaves Bob and Al, in order of age.
    EXPECT_EQ(Column(q, u"First"), (std::vector<String>{u"Bob", u"Al"}));
    EXPECT_EQ(q->GetRecordCount(), 2);
    q->Close();
    q->ParamByName(u"age")->SetAsInteger(0);
    q->Open();
    EXPECT_EQ(q->GetRecordCount(), 3);
    q->Close();

    // A master supplies the parameter of the same name.
    TTable* master = Table(u"People");
    master->SetIndexName(u"ByName");
    master->Open(); // Brown first
    auto* src = new TDataSource(owner.get());
    src->SetDataSet(master);
    TQuery* d = Query(u"SELECT First FROM People WHERE Last = :Last");
    d->SetDataSource(src);
    d->Open();
    EXPECT_EQ(Column(d, u"First"), (std::vector<String>{u"Dee"}));
    // In name order Brown is followed by Al and Ann Smith, so two steps reach a Smith. The open
    // query must run again with the new value without being asked.
    master->MoveBy(2); // Smith
    EXPECT_EQ(d->GetRecordCount(), 3);

    TQuery* upd = Query(u"UPDATE People SET Age = Age + 1 WHERE Last = :l");
    upd->ParamByName(u"l")->SetAsString(u"Smith");
    upd->ExecSQL();
    EXPECT_EQ(upd->GetRowsAffected(), 3);
    // Al was 50 and is the one who becomes 51.
    EXPECT_EQ(Count(u"People WHERE Age = 51"), 1);

    TQuery* bad = Query(u"SELECT * FROM Nowhere");
    EXPECT_EQ(EngineCode([&] { bad->Open(); }), DBIERR_NOSUCHTABLE);
    TQuery* badField = Query(u"SELECT Height FROM People");
    EXPECT_EQ(EngineCode([&] { badField->Open(); }), DBIERR_NOSUCHFIELD);
    TQuery* empty = Query(u"");
    EXPECT_EQ(EngineCode([&] { empty->Open(); }), DBIERR_QRYEMPTY);
    TQuery* two = Query(u"SELECT 1; DELETE FROM People");
    // A text of two statements is refused as a whole. The count that follows shows that the DELETE
    // behind the semicolon was not run.
    EXPECT_EQ(EngineCode([&] { two->Open(); }), DBIERR_QRYSYNTAX);
    EXPECT_EQ(Count(u"People"), 6);
}

// Closed answers keep their prepared statements for the next open of the
// same text: each open still answers its own values and the file's rows.
TEST_F(EngineTest, QueriesOpenedAgainAnswerTheirOwnValuesAndTheFilesRows) {
    MakePeople();
    const String text = u"SELECT First FROM People WHERE Last = :last ORDER BY First";
    TQuery* a = Query(text);
    TQuery* b = Query(text);
    a->ParamByName(u"last")->SetAsString(u"Smith");
    b->ParamByName(u"last")->SetAsString(u"Young");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Both open at once: the same text never shares one statement.
        a->Open();
        b->Open();
        EXPECT_EQ(Column(a, u"First"), (std::vector<String>{u"Al", u"Ann", u"Bob"}));
        const std::vector<String> young =
            round < 2 ? std::vector<String>{u"Eve"} : std::vector<String>{u"Eve", u"Fay"};
        EXPECT_EQ(Column(b, u"First"), young);
        a->Close();
        b->Close();
        // Run while both queries are closed, so the third round must show the new row: a kept
        // statement may be used again, but not the rows it gave before.
        if (round == 1) Sql(u"INSERT INTO People VALUES ('Young', 'Fay', 20)");
    }
    // A new text on the same query takes its own parameters.
    a->GetSQL()->SetText(u"SELECT First FROM People WHERE Age = :age");
    a->ParamByName(u"age")->SetAsInteger(25);
    a->Open();
    EXPECT_EQ(Column(a, u"First"), (std::vector<String>{u"Cid"}));
    a->Close();
    // The connection closes with statements waiting (no leak, no use after).
    Session()->Close();
    b->Open();
    // Its parameter is still Young, so Eve and Fay come back over a connection opened anew.
    EXPECT_EQ(b->GetRecordCount(), 2);
}

// A query opened again after its table was made anew with other column
// types reads the new columns, not those its waiting statement knew.
TEST_F(EngineTest, AQueryOpenedAgainAfterItsTableChangedReadsTheNewColumns) {
    MakePeople();
    TQuery* q = Query(u"SELECT Age FROM People WHERE Last = 'Smith' ORDER BY First");
    q->Open();
    EXPECT_EQ(q->FieldByName(u"Age")->GetDataType(), ftInteger);
    q->Close();
    // SQLite refuses to drop a table while a read of it is pending on the same connection, so
    // closing the query must have ended its statement's read even though the statement is kept.
    Sql(u"DROP TABLE People");
    Sql(u"CREATE TABLE People (Last TEXT, First TEXT, Age TEXT)");
    // The value cannot be read as an integer, so a field still made for the old column type could
    // not show it.
    Sql(u"INSERT INTO People VALUES ('Smith', 'Al', 'x1')");
    // The same query, whose fields went at close, and a second one of the
    // same text (which takes the waiting statement).
    q->Open();
    EXPECT_NE(q->FieldByName(u"Age")->GetDataType(), ftInteger); // TEXT now
    EXPECT_EQ(q->FieldByName(u"Age")->GetAsString(), u"x1");
    q->Close();
    TQuery* again = Query(u"SELECT Age FROM People WHERE Last = 'Smith' ORDER BY First");
    again->Open();
    EXPECT_EQ(again->FieldByName(u"Age")->GetAsString(), u"x1");
    again->Close();
}

// Fields a dataset makes at open go at close; fields the program made stay,
// and are checked against the columns at the next open.
TEST_F(EngineTest, FieldsMadeAtOpenGoAtCloseAndTheProgramsStay) {
    MakeNumbers(3);
    TQuery* q = Query(u"SELECT ID, Name FROM Numbers ORDER BY ID");
    TTable* t = Table(u"Numbers");
    for (TDataSet* d : std::vector<TDataSet*>{q, t}) {
        SCOPED_TRACE(StringToUtf8(d->ClassName()));
        // The second round makes sure that a reopen gives the fields again after the close took
        // them away.
        for (int round = 0; round < 2; ++round) {
            d->Open();
            EXPECT_TRUE(d->GetDefaultFields());
            EXPECT_EQ(d->GetFieldCount(), 2);
            EXPECT_EQ(d->FieldByName(u"Name")->GetAsString(), u"n1");
            d->Close();
            EXPECT_FALSE(d->GetDefaultFields());
            EXPECT_EQ(d->GetFieldCount(), 0);
            EXPECT_EQ(d->FindField(u"ID"), nullptr);
        }
    }
    // A query reopened over other columns follows them.
    q->GetSQL()->SetText(u"SELECT Name AS ID FROM Numbers ORDER BY rowid");
    q->Open();
    EXPECT_EQ(q->FieldByName(u"ID")->GetAsString(), u"n1");
    q->Close();

    // The program's field stays through a close; a column of another kind
    // under its name is refused at open, and the field is still there.
    q->GetSQL()->SetText(u"SELECT ID FROM Numbers ORDER BY ID");
    auto* id = new TIntegerField(owner.get());
    id->SetFieldName(u"ID");
    id->SetDataSet(q);
    q->Open();
    // One field made by the program is enough to keep the dataset from making its own.
    EXPECT_FALSE(q->GetDefaultFields());
    EXPECT_EQ(id->GetAsInteger(), 1);
    q->Close();
    EXPECT_EQ(q->FindField(u"ID"), id);
    q->GetSQL()->SetText(u"SELECT Name AS ID FROM Numbers");
    String message;
    // Caught here and not by the helper, which takes engine errors only: the mismatch is found by
    // the dataset and raised as a database error.
    try {
        q->Open();
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    EXPECT_NE(message.find(u"Type mismatch"), String::npos);
    EXPECT_FALSE(q->GetActive());
    EXPECT_EQ(q->FindField(u"ID"), id);
}

// A dataset opened again keeps its field definitions while the columns are
// the same; any change of name, size, type or constraint makes them anew, as
// a dataset opening for the first time would.
TEST_F(EngineTest, DefinitionsKeptOnReopenMatchThoseOfAFreshOpen) {
    // Each entry differs from the one before it in one respect: size, case of the name, NOT NULL,
    // type, a column more and a column less. A comparison that overlooked one of these would keep
    // old definitions at that step.
    const std::vector<String> schemas = {
        u"A VARCHAR(20), B INTEGER",          u"A VARCHAR(30), B INTEGER",
        u"a VARCHAR(30), B INTEGER",          u"a VARCHAR(30) NOT NULL, B INTEGER",
        u"a VARCHAR(30) NOT NULL, B DOUBLE",  u"a VARCHAR(30) NOT NULL, B DOUBLE, C TEXT",
        u"a VARCHAR(30) NOT NULL, B DOUBLE",
    };
    // Writes name, type, size, attributes and field number of each definition as a line of text,
    // so that two datasets can be compared whole.
    auto describe = [](TDataSet* D) {
        std::vector<std::string> r;
        TFieldDefs* defs = D->GetFieldDefs();
        for (Integer i = 0; i < defs->GetCount(); ++i) {
            TFieldDef* d = defs->GetItems(i);
            r.push_back(StringToUtf8(d->GetName()) + " " + std::to_string(d->GetDataType()) + " " +
                        std::to_string(d->GetSize()) + " " + std::to_string(d->GetAttributes().Bits()) + " " +
                        std::to_string(d->GetFieldNo()));
        }
        return r;
    };
    TTable* kept = Table(u"S");
    for (const String& schema : schemas) {
        SCOPED_TRACE(StringToUtf8(schema));
        Sql(u"DROP TABLE IF EXISTS S");
        Sql(u"CREATE TABLE S (" + schema + u")");
        kept->Open();
        // A table that has not been open before has nothing to keep, so what it builds is the
        // measure for the reopened one.
        TTable* fresh = Table(u"S");
        fresh->Open();
        EXPECT_EQ(describe(kept), describe(fresh));
        EXPECT_EQ(kept->GetFieldCount(), fresh->GetFieldCount());
        for (Integer i = 0; i < kept->GetFieldCount(); ++i) {
            TField* k = kept->GetFields()->GetFields(i);
            TField* f = fresh->GetFields()->GetFields(i);
            EXPECT_EQ(k->GetFieldName(), f->GetFieldName());
            EXPECT_EQ(k->ClassName(), f->ClassName());
            EXPECT_EQ(k->GetDataType(), f->GetDataType());
            EXPECT_EQ(k->GetSize(), f->GetSize());
            EXPECT_EQ(k->GetRequired(), f->GetRequired());
            EXPECT_EQ(k->GetReadOnly(), f->GetReadOnly());
        }
        // Both tables are out of the way before the next round drops S.
        kept->Close();
        delete fresh;
    }
}

// Reopened over the same columns, a dataset may take again the fields it
// made at the last open, but only while they are as made: a field the
// program gave a setting, an event, a name or a reference comes back anew,
// as from a first open.
TEST_F(EngineTest, FieldsMadeAtOpenComeBackAsAFreshOpenMakesThem) {
    MakeNumbers(3);
    struct Case {
        const char* Name;
        std::function<void(TField*)> Touch;
    };
    // Stands for another component that asked to be told when the field is freed. It is deleted
    // only after the loop, when no field may still refer to it.
    TComponent* watcher = new TComponent(owner.get());
    const std::vector<Case> cases = {
        {"untouched", [](TField*) {}},
        {"display label", [](TField* f) { f->SetDisplayLabel(u"Label"); }},
        {"display width", [](TField* f) { f->SetDisplayWidth(3); }},
        {"visible", [](TField* f) { f->SetVisible(false); }},
        {"alignment", [](TField* f) { f->SetAlignment(taCenter); }},
        {"edit mask", [](TField* f) { f->SetEditMask(u"999"); }},
        {"required", [](TField* f) { f->SetRequired(true); }},
        {"origin", [](TField* f) { f->SetOrigin(u"Numbers.Name"); }},
        {"index", [](TField* f) { f->SetIndex(0); }},
        {"event", [](TField* f) { f->OnChange = [](TField*) {}; }},
        {"tag", [](TField* f) { f->SetTag(7); }},
        {"reference", [watcher](TField* f) { f->FreeNotification(watcher); }},
    };
    TQuery* q = Query(u"SELECT ID, Name FROM Numbers ORDER BY ID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same query goes through all the cases, so a setting that clung to a kept field would
        // show in this case or in one that follows.
        q->Open();
        TField* name = q->FieldByName(u"Name");
        c.Touch(name);
        q->Close();
        EXPECT_EQ(q->GetFieldCount(), 0);
        q->Open();
        TQuery* fresh = Query(u"SELECT ID, Name FROM Numbers ORDER BY ID");
        fresh->Open();
        ASSERT_EQ(q->GetFieldCount(), 2);
        for (Integer i = 0; i < 2; ++i) {
            // Compared by position, which matters for the case that moved Name to index 0: after
            // the reopen ID must be first again.
            TField* k = q->GetFields()->GetFields(i);
            TField* f = fresh->GetFields()->GetFields(i);
            EXPECT_EQ(k->GetFieldName(), f->GetFieldName());
            EXPECT_EQ(k->ClassName(), f->ClassName());
            EXPECT_EQ(k->GetDisplayLabel(), f->GetDisplayLabel());
            EXPECT_EQ(k->GetDisplayWidth(), f->GetDisplayWidth());
            EXPECT_EQ(k->GetVisible(), f->GetVisible());
            EXPECT_EQ(k->GetAlignment(), f->GetAlignment());
            EXPECT_EQ(k->GetEditMask(), f->GetEditMask());
            EXPECT_EQ(k->GetRequired(), f->GetRequired());
            EXPECT_EQ(k->GetOrigin(), f->GetOrigin());
            EXPECT_EQ(k->GetTag(), f->GetTag());
            // An event or a notification that survived the close would call into code the program
            // had tied to the former field.
            EXPECT_FALSE(k->OnChange);
            EXPECT_FALSE(k->HasFreeNotifications());
        }
        EXPECT_EQ(q->FieldByName(u"Name")->GetAsString(), u"n1");
        q->Close();
        delete fresh;
    }
    delete watcher;
}

// A field kept by a closed dataset can be freed by the program (through the
// dataset's components) or go with the dataset, without harm to either.
TEST_F(EngineTest, FieldsKeptByAClosedDatasetCanBeFreed) {
    MakeNumbers(2);
    TQuery* q = Query(u"SELECT ID, Name FROM Numbers ORDER BY ID");
    q->Open();
    q->Close();
    // The dataset counts no fields now, yet still owns components: these are the fields kept for
    // the next open.
    ASSERT_GT(q->GetComponentCount(), 0);
    // Frees one of them behind the dataset's back. It must be forgotten there, or the next open
    // would take up a field that no longer exists.
    delete q->GetComponents(0);
    q->Open();
    ASSERT_EQ(q->GetFieldCount(), 2);
    EXPECT_EQ(q->FieldByName(u"Name")->GetAsString(), u"n1");
    q->Close();
    delete q; // with its kept fields
}

TEST_F(EngineTest, LiveQueryEditsItsSingleTable) {
    MakePeople();
    TQuery* q = Query(u"SELECT First, Age, Age * 2 AS Twice FROM People WHERE Last = 'Smith' ORDER BY First");
    q->SetRequestLive(true);
    q->Open();
    EXPECT_TRUE(q->GetCanModify());
    // A calculated column has no place in the table to be written to, so it must refuse changes
    // even in a live answer.
    EXPECT_TRUE(q->FieldByName(u"Twice")->GetReadOnly() || !q->FieldByName(u"Twice")->GetCanModify());
    q->Next(); // Ann
    q->Edit();
    q->FieldByName(u"Age")->SetAsInteger(31);
    q->Post();
    EXPECT_EQ(q->FieldByName(u"First")->GetAsString(), u"Ann");
    EXPECT_EQ(Count(u"People WHERE First = 'Ann' AND Age = 31"), 1);
    q->Append();
    // Last is not among the columns and stays null, so the new row does not meet the query's own
    // condition. That is why it is looked for in the file and not in the answer.
    q->FieldByName(u"First")->SetAsString(u"Zoe");
    q->Post();
    EXPECT_EQ(Count(u"People WHERE First = 'Zoe'"), 1);
    q->First();
    q->Delete();
    EXPECT_EQ(Count(u"People WHERE First = 'Al'"), 0);
    // Al was first by name; with him gone the dataset stands on Ann.
    EXPECT_EQ(q->FieldByName(u"First")->GetAsString(), u"Ann");

    TQuery* join = Query(u"SELECT a.First FROM People a JOIN People b ON a.Age = b.Age");
    join->SetRequestLive(true);
    join->Open();
    // Asking for a live answer is a request, not a guarantee: rows drawn from two tables open
    // read-only without an error.
    EXPECT_FALSE(join->GetCanModify());

    TQuery* uni = Query(u"SELECT First FROM People ORDER BY First");
    uni->SetUniDirectional(true);
    uni->Open();
    Integer n = 0;
    while (!uni->GetEof()) {
        ++n;
        uni->Next();
    }
    // Zoe was added and Al deleted, so there are six again. The loop only steps forwards, which is
    // all that a one-way query is asked for here.
    EXPECT_EQ(n, 6);
}

// ---------------------------------------------------------------- blobs

TEST_F(EngineTest, BlobMemoAndGraphicFieldsRoundTrip) {
    Sql(u"CREATE TABLE Docs (ID INTEGER PRIMARY KEY, Note TEXT, Data BLOB, Pic GRAPHIC)");
    TTable* t = Table(u"Docs");
    t->Open();
    EXPECT_TRUE(t->FieldByName(u"Note")->InheritsFrom(TMemoField::StaticClass()));
    EXPECT_TRUE(t->FieldByName(u"Data")->InheritsFrom(TBlobField::StaticClass()));
    EXPECT_TRUE(t->FieldByName(u"Pic")->InheritsFrom(TGraphicField::StaticClass()));
    TBytes big(300000);
    // A pattern that varies from byte to byte, so that a lost or shifted piece of the blob shows
    // in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<Byte>(i * 31 + 7);
    t->Append();
    t->FieldByName(u"ID")->SetAsInteger(1);
    t->FieldByName(u"Note")->SetAsString(u"line one\nline two \u00e9\u4e2d");
    {
        // The block ends the stream's life before the post, so that what was written belongs to
        // the record by then.
        std::unique_ptr<TStream> w(t->CreateBlobStream(t->FieldByName(u"Data"), bmWrite));
        w->WriteBuffer(big.data(), static_cast<Integer>(big.size()));
    }
    t->Post();

    TTable* r = Table(u"Docs");
    r->Open();
    EXPECT_EQ(r->FieldByName(u"Note")->GetAsString(), u"line one\nline two \u00e9\u4e2d");
    std::unique_ptr<TStream> s(r->CreateBlobStream(r->FieldByName(u"Data"), bmRead));
    ASSERT_EQ(s->GetSize(), static_cast<Int64>(big.size()));
    TBytes back(big.size());
    s->ReadBuffer(back.data(), static_cast<Integer>(back.size()));
    EXPECT_EQ(back, big);
    EXPECT_TRUE(r->FieldByName(u"Pic")->GetIsNull());
    // Editing another field leaves the blob alone.
    r->Edit();
    r->FieldByName(u"Note")->SetAsString(u"changed");
    r->Post();
    // Checked by length in the file: a post that wrote back an unread blob as empty would show
    // here.
    EXPECT_EQ(Count(u"Docs WHERE length(Data) = 300000"), 1);
}

// ---------------------------------------------------------------- transactions and connections

TEST_F(EngineTest, TransactionsCommitAndRollBack) {
    MakeNumbers(3);
    TTable* t = Table(u"Numbers");
    t->Open();
    TDatabase* db = t->GetDatabase();
    EXPECT_EQ(EngineCode([&] { db->Commit(); }), DBIERR_NOTINTRANSACTION);
    db->StartTransaction();
    EXPECT_TRUE(db->GetInTransaction());
    EXPECT_EQ(EngineCode([&] { db->StartTransaction(); }), DBIERR_ACTIVETRAN);
    // One edit and one deletion inside the transaction, so the rollback has to undo both kinds of
    // change.
    t->Edit();
    t->FieldByName(u"Name")->SetAsString(u"gone");
    t->Post();
    t->Last();
    t->Delete();
    db->Rollback();
    EXPECT_FALSE(db->GetInTransaction());
    // Read through the table that made the changes and stayed open: its buffers must follow the
    // file back and not go on showing "gone".
    EXPECT_EQ(Column(t, u"Name"), (std::vector<String>{u"n1", u"n2", u"n3"}));
    db->StartTransaction();
    t->First();
    t->Edit();
    t->FieldByName(u"Name")->SetAsString(u"kept");
    t->Post();
    db->Commit();
    EXPECT_EQ(Count(u"Numbers WHERE Name = 'kept'"), 1);
}

TEST_F(EngineTest, TwoSessionsSeeCommitsAndReportLocks) {
    MakeNumbers(3);
    Sessions()->OpenSession(u"Second");
    auto* db2 = new TDatabase(owner.get());
    db2->SetSessionName(u"Second");
    db2->SetDatabaseName(u"Other");
    // This database gets its file from a parameter instead of an alias. In its own session it has
    // a connection of its own, which the different handles confirm.
    db2->GetParams()->Add(u"PATH=" + File());
    db2->GetParams()->Add(u"BUSY TIMEOUT=150");
    TTable* a = Table(u"Numbers");
    a->Open();
    TTable* b = Table(u"Numbers");
    b->SetSessionName(u"Second");
    b->SetDatabaseName(u"Other");
    b->Open();
    EXPECT_NE(a->GetDBHandle(), b->GetDBHandle());

    a->Edit();
    a->FieldByName(u"Name")->SetAsString(u"from a");
    a->Post();
    b->Refresh();
    EXPECT_EQ(b->FieldByName(u"Name")->GetAsString(), u"from a");

    // From the post below until the commit, this connection holds SQLite's write lock, while the
    // other can still read the last committed rows.
    a->GetDatabase()->StartTransaction();
    a->Next();
    a->Edit();
    a->FieldByName(u"Name")->SetAsString(u"pending");
    a->Post();
    b->Refresh();
    EXPECT_EQ(Column(b, u"Name")[1], u"n2"); // not committed yet
    // The third record, not the one that is pending. SQLite locks the whole database for writing,
    // so the post has to wait all the same.
    b->Last();
    b->Edit();
    b->FieldByName(u"Name")->SetAsString(u"from b");
    auto start = std::chrono::steady_clock::now();
    String msg;
    EXPECT_EQ(EngineCode([&] { b->Post(); }, &msg), DBIERR_LOCKED);
    auto waited = std::chrono::steady_clock::now() - start;
    // The timeout is set to 150 milliseconds. The lower bound of 100 shows that the engine waited
    // instead of failing at once, with some slack for the clock; the upper one shows that it gave
    // up.
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(b->GetState(), dsEdit);
    EXPECT_EQ(b->FieldByName(u"Name")->GetAsString(), u"from b");
    a->GetDatabase()->Commit();
    b->Post(); // the lock is gone: the user's values go in
    // One row from each connection: the refused post went in when repeated, and it did not undo
    // the other's change.
    EXPECT_EQ(Count(u"Numbers WHERE Name IN ('pending', 'from b')"), 2);
}

// ---------------------------------------------------------------- safety

TEST_F(EngineTest, HostileValuesAndNamesAreDataNotSql) {
    // Carries both kinds of quote, a semicolon and a comment mark, and would end a literal and
    // begin a new statement if it were pasted into SQL.
    const String hostile = u"O'Brien\"; DROP TABLE \"we\"\"ird\"; -- SELECT * FROM x WHERE 1=1 OR ''='";
    TTable* t = Table(u"we\"ird; table");
    // The names of table, fields and index hold quotes, semicolons and blanks too, so each
    // statement the table builds has to quote them.
    t->GetFieldDefs()->Add(u"Na'me", ftString, 200);
    t->GetFieldDefs()->Add(u"Key Field", ftInteger);
    t->GetIndexDefs()->Add(u"by \"name\"", u"Na'me", {});
    t->CreateTable();
    t->Open();
    t->AppendRecord({Variant(hostile), Variant(1)});
    // Looks like a named and a positional parameter, and must be stored as the characters it is.
    t->AppendRecord({Variant(u":notaparam ? ;"), Variant(2)});
    t->SetIndexName(u"by \"name\"");
    EXPECT_TRUE(t->FindKey({Variant(hostile)}));
    EXPECT_EQ(t->FieldByName(u"Key Field")->GetAsInteger(), 1);
    t->SetRange({Variant(hostile)}, {Variant(hostile)});
    EXPECT_EQ(t->GetRecordCount(), 1);
    t->CancelRange();
    EXPECT_TRUE(t->Locate(u"Na'me", Variant(u":notaparam ? ;"), {}));

    // Written by hand, so the quote inside the table's name is doubled here as SQL requires, while
    // the text to search for goes in as a parameter.
    TQuery* q = Query(u"SELECT \"Key Field\" AS K FROM \"we\"\"ird; table\" WHERE \"Na'me\" = :v");
    q->ParamByName(u"v")->SetAsString(hostile);
    q->Open();
    EXPECT_EQ(q->FieldByName(u"K")->GetAsInteger(), 1);

    TTable* again = Table(u"we\"ird; table");
    again->Open();
    EXPECT_EQ(Column(again, u"Na'me"), (std::vector<String>{hostile, u":notaparam ? ;"}));
    EXPECT_TRUE(again->GetExists());
}

// SQLite keeps text as UTF-8, which has no form for half a surrogate pair:
// such a text is refused, through a parameter or a field, never stored as
// something else; whole pairs are kept.
TEST_F(EngineTest, TextsWithAnUnpairedSurrogateAreRefused) {
    Sql(u"CREATE TABLE Words (N INTEGER, A VARCHAR(40))");
    // D83D is the first half of a pair and is followed by a plain c. The text below has the same
    // first half with its second, DE00, which makes U+1F600.
    const String lone = String(u"ab") + Char(0xD83D) + u"c";
    const String pair = u"ab\U0001F600c";
    TQuery* ins = Query(u"INSERT INTO Words VALUES (:n, :a)");
    ins->ParamByName(u"n")->SetAsInteger(1);
    ins->ParamByName(u"a")->SetAsString(lone);
    EXPECT_EQ(EngineCode([&] { ins->ExecSQL(); }), DBIERR_TYPEMISMATCH);
    ins->ParamByName(u"a")->SetAsString(pair);
    // The same query runs again after the refusal, with N still set, so the error has left it
    // usable.
    ins->ExecSQL();
    TTable* t = Table(u"Words");
    t->Open();
    t->Append();
    t->FieldByName(u"N")->SetAsInteger(2);
    // Here the second half stands alone, and the refusal has to come when the record is posted.
    t->FieldByName(u"A")->SetAsString(String(1, Char(0xDE00)));
    EXPECT_EQ(EngineCode([&] { t->Post(); }), DBIERR_TYPEMISMATCH);
    t->Cancel();
    EXPECT_EQ(Column(t, u"A"), (std::vector<String>{pair}));
}

TEST_F(EngineTest, TextsBoundTogetherKeepTheirOwnValues) {
    // Several texts in one statement, bound again and again with texts of
    // other lengths (short ones live inside their strings), some not ASCII.
    Sql(u"CREATE TABLE Words (N INTEGER, A VARCHAR(60), B VARCHAR(60), C VARCHAR(60))");
    const std::vector<std::tuple<String, String, String>> rows = {
        {u"a", u"bb", u"ccc"},
        {u"a rather longer text than fits in place", u"x", u"Gr\u00fc\u00dfe"},
        {u"", u"yy", u"a rather longer text than fits in place, too"},
        {u"\u00e9", u"z", u"w"},
    };
    TQuery* ins = Query(u"INSERT INTO Words VALUES (:n, :a, :b, :c)");
    // Prepared once, so rows 1 and 3 are bound to the same statement, and a value left over from
    // the first binding would show in the second.
    ins->Prepare();
    TTable* t = Table(u"Words");
    t->Open();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [a, b, c] = rows[i];
        // Odd rows through a query's parameters, even ones through the table.
        if (i % 2) {
            ins->ParamByName(u"n")->SetAsInteger(static_cast<Integer>(i));
            ins->ParamByName(u"a")->SetAsString(a);
            ins->ParamByName(u"b")->SetAsString(b);
            ins->ParamByName(u"c")->SetAsString(c);
            ins->ExecSQL();
        } else {
            t->Append();
            t->FieldByName(u"N")->SetAsInteger(static_cast<Integer>(i));
            t->FieldByName(u"A")->SetAsString(a);
            t->FieldByName(u"B")->SetAsString(b);
            t->FieldByName(u"C")->SetAsString(c);
            t->Post();
        }
    }
    TQuery* q = Query(u"SELECT A, B, C FROM Words ORDER BY N");
    q->Open();
    for (const auto& [a, b, c] : rows) {
        // Stops the test if a row is missing; otherwise the fields would be read past the end.
        ASSERT_FALSE(q->GetEof());
        EXPECT_EQ(q->FieldByName(u"A")->GetAsString(), a);
        EXPECT_EQ(q->FieldByName(u"B")->GetAsString(), b);
        EXPECT_EQ(q->FieldByName(u"C")->GetAsString(), c);
        q->Next();
    }
    EXPECT_TRUE(q->GetEof());
    // The same texts as keys of one statement: a compound range.
    Sql(u"CREATE INDEX ByAB ON Words (A, B)");
    t->Close();
    t->SetIndexName(u"ByAB");
    t->Open();
    // Row 1 also begins with "a" but is a longer text. Both ends of the range name the pair a, bb
    // exactly, so only row 0 is in it.
    t->SetRange({Variant(u"a"), Variant(u"bb")}, {Variant(u"a"), Variant(u"bb")});
    EXPECT_EQ(t->GetRecordCount(), 1);
    EXPECT_EQ(t->FieldByName(u"C")->GetAsString(), u"ccc");
}

// ---------------------------------------------------------------- stored procedures

TEST_F(EngineTest, StoredProceduresAreRegisteredCallablesOrViews) {
    MakePeople();
    RegisterStoredProc(
        u"AgeGroup",
        [](TDatabase* Db, TParams* P) {
            // The callable does its own work first, sets the output parameter, and then gives back
            // the text of a query. Its :Min is filled from the procedure's parameters.
            TParams args;
            args.CreateParam(ftInteger, u"d", ptInput)->SetAsInteger(P->ParamByName(u"Delta")->GetAsInteger());
            Db->Execute(u"UPDATE People SET Age = Age + :d WHERE Age IS NOT NULL", &args);
            P->ParamByName(u"Done")->SetAsBoolean(true);
            return String(u"SELECT First, Age FROM People WHERE Age >= :Min ORDER BY Age");
        },
        {{u"Delta", ftInteger, ptInput}, {u"Min", ftInteger, ptInput}, {u"Done", ftBoolean, ptOutput}});
    auto* p = new TStoredProc(owner.get());
    p->SetDatabaseName(File());
    p->SetStoredProcName(u"AgeGroup");
    // Naming the procedure is enough to fill in the parameters it was registered with.
    ASSERT_EQ(p->GetParamCount(), 3);
    p->ParamByName(u"Delta")->SetAsInteger(1);
    p->ParamByName(u"Min")->SetAsInteger(41);
    p->Open();
    EXPECT_TRUE(p->ParamByName(u"Done")->GetAsBoolean());
    // One year is added before the answer is read, so the Smiths are 31, 41 and 51, and from 41 up
    // that gives Bob and Al.
    EXPECT_EQ(Column(p, u"First"), (std::vector<String>{u"Bob", u"Al"}));
    p->Close();
    p->ExecProc();
    // The second run adds another year, taking Al from 51 to 52.
    EXPECT_EQ(Count(u"People WHERE Age = 52"), 1);

    // A body that fails leaves nothing behind.
    RegisterStoredProc(u"Broken", [](TDatabase* Db, TParams*) {
        Db->Execute(u"DELETE FROM People");
        Db->Execute(u"INSERT INTO Nowhere VALUES (1)");
        return String();
    }, {});
    p->SetStoredProcName(u"Broken");
    EXPECT_EQ(EngineCode([&] { p->ExecProc(); }), DBIERR_NOSUCHTABLE);
    // The DELETE had succeeded before the INSERT failed, so six rows mean that the body ran as one
    // unit and was undone.
    EXPECT_EQ(Count(u"People"), 6);

    Sql(u"CREATE VIEW Elders AS SELECT First, Last, Age FROM People WHERE Age > 40");
    p->SetStoredProcName(u"Elders");
    p->GetParams()->CreateParam(ftString, u"Last", ptInput)->SetAsString(u"Smith");
    p->Open();
    // No callable has this name, so the view is read instead. After two runs Bob is 42 and Al 52,
    // and these two are over 40.
    EXPECT_EQ(p->GetRecordCount(), 2);
    p->Close();
    p->SetStoredProcName(u"Missing");
    // A name that is neither registered nor a view is reported both by opening and by preparing.
    EXPECT_EQ(EngineCode([&] { p->Open(); }), DBIERR_NOSUCHPROC);
    EXPECT_EQ(EngineCode([&] { p->Prepare(); }), DBIERR_NOSUCHPROC);
}

// ---------------------------------------------------------------- errors

TEST_F(EngineTest, MissingThingsRaiseEngineErrorsWithTheirList) {
    TTable* t = Table(u"Nowhere");
    String msg;
    EXPECT_EQ(EngineCode([&] { t->Open(); }, &msg), DBIERR_NOSUCHTABLE);
    EXPECT_NE(msg.find(u"Nowhere"), String::npos);
    EXPECT_FALSE(t->GetActive());
    t->SetDatabaseName(File("no-such-folder/x.db"));
    // The folder in the path does not exist, so SQLite cannot create the file, and the error is
    // about the database and not the table.
    EXPECT_EQ(EngineCode([&] { t->Open(); }), DBIERR_CANTOPEN);
    EXPECT_EQ(EngineCode([] { Check(DBIERR_KEYVIOL); }, &msg), DBIERR_KEYVIOL);
    // Raised from a bare code, the error takes the engine's standard text for it.
    EXPECT_EQ(msg, u"Key violation.");
    EXPECT_NO_THROW(Check(DBIERR_NONE));
    try {
        // A STRICT table makes SQLite refuse text in an integer column; an ordinary table would
        // store 'abc' as it is and raise nothing.
        Sql(u"CREATE TABLE T (A INTEGER) STRICT");
        Sql(u"INSERT INTO T VALUES ('abc')");
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.GetErrorCode(), DBIERR_TYPEMISMATCH);
        EXPECT_EQ(e.GetErrors(0).GetCategory(), ERRCAT_INVALIDREQ);
        // The entry in the list also keeps the database's own error number beside the engine's
        // code.
        EXPECT_NE(e.GetErrors(0).GetNativeError(), 0);
    }
}

} // namespace
} // namespace velmora
