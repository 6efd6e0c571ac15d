// The filter compiler against SQLite files the tests make: filter texts,
// their expression bytes and the rows each keeps beside SQLite evaluating
// the same condition; the texts it refuses; adding and removing filters;
// record callbacks per fetch; the driver branch.
#include "datasets/kxfilter.h"

#include "foundation/kxsystem.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

// Tests run against a real SQLite file with one table, People. A filter is installed on a TTable
// through the code under test, then the names it leaves are compared with those SQLite returns for
// the same condition in Where, so expected rows need not be listed by hand.
class FilterCompilerTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        folder = std::make_unique<test::TTempFolder>("velmora-kxfilter");
        file = Utf8ToString(folder->File("filter.db"));
        owner = std::make_unique<TComponent>(nullptr);
        // Column order matters: the record callback reads Name and Age as fields 1 and 2. "Last
        // Name" has a blank to test names of two words.
        Sql(u"CREATE TABLE People (Name VARCHAR(20), Age INTEGER, Score FLOAT, Born DATE, Active BOOLEAN, "
            u"\"Last Name\" VARCHAR(20), Small SMALLINT, Price BCD(2), Stamp DATETIME)");
        // The rows sit on the edges of the conditions. Cid is NULL in all but the name, and the
        // stamps of Bob, Ann and smith are one second apart around 10:30:00.
        Sql(u"INSERT INTO People VALUES "
            u"('Ann', 30, 1.5, '1999-12-31', 1, 'Young', 1, 10.25, '2000-01-15 10:30:00'), "
            u"('Bob', 40, 2.5, '2000-01-15', 0, 'Old', 2, 99.5, '2000-01-15 10:29:59'), "
            u"('smith', 35, 3.25, '2001-06-01', 1, 'Young', 3, 5, '2000-01-15 10:30:01'), "
            u"('Cid', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            u"('Dee', 25, 0.5, '1980-02-29', 0, 'Brown', 2, 0.01, '2000-01-16 00:00:00'), "
            u"('Eve smith', 50, 4.75, '2000-01-15', 1, 'Young', 30, 1000, '2000-01-15 00:00:00')");
    }
    // Datasets are freed first, then the sessions that hold the file open are reset, and only then
    // is the folder removed. Driver modules are registered globally, so they are dropped here to
    // keep them from the next test.
    void TearDown() override {
        owner.reset();
        DbiUnregisterDriverModules();
        ResetSessions();
        folder.reset();
        VelmoraTest::TearDown();
    }
    void Sql(const String& Text) { Session()->OpenDatabase(file)->Execute(Text); }
    // Each call opens a new table that belongs to owner, so tests do not delete it.
    TTable* People() {
        auto* t = new TTable(owner.get());
        t->SetDatabaseName(file);
        t->SetTableName(u"People");
        t->Open();
        return t;
    }
    std::vector<String> Names(TDataSet* D) { return test::Column(D, u"Name"); }
    // Ordering by rowid gives insertion order, which lets the result be compared directly with the
    // names read from the table. They are copied out before the query is deleted.
    std::vector<String> Where(const String& Condition) {
        auto* q = new TQuery(owner.get());
        q->SetDatabaseName(file);
        q->GetSQL()->SetText(u"SELECT Name FROM People WHERE " + Condition + u" ORDER BY rowid");
        q->Open();
        std::vector<String> r = Names(q);
        delete q;
        return r;
    }
    // Filter texts are read with the current decimal separator, so numbers in them are built here,
    // while the SQL side always uses a full stop.
    static String Dec(const String& Int, const String& Frac) { return Int + kxDecimalSeparator() + Frac; }

    std::unique_ptr<test::TTempFolder> folder;
    String file;
    std::unique_ptr<TComponent> owner;
};

// Words in the buffer are little-endian: bytes 61, 0 read as 61. The caller must keep At + 1
// inside the buffer.
Word W16(const TBytes& B, size_t At) { return Word(B[At] | (B[At + 1] << 8)); }
Cardinal W32(const TBytes& B, size_t At) { return W16(B, At) | Cardinal(W16(B, At + 2)) << 16; }

// The sizes add up from the parts: 10 bytes of header and three nodes of 14 put the literals at
// 52, and "Name" and "Ann" with their closing zeros take 9 more, which gives the 61 in the header.
// Operand offsets count from the start of the node area, not of the buffer.
TEST_F(FilterCompilerTest, AComparisonWritesHeaderNodesAndLiteralsByteForByte) {
    TTable* t = People();
    TBytes b;
    ASSERT_TRUE(kxCompileFilter(u"Name = \"Ann\"", t, b));
    const TBytes expected = {
        1, 0, 61, 0, 3, 0, 10, 0, 52, 0,                 // version, size, nodes, node and literal areas
        2, 0, 0, 0, 3, 0, 0, 0, 28, 0, 14, 0, 0, 0,      // "=" of the nodes at 28 and 14
        5, 0, 0, 0, 14, 0, 0, 0, 1, 0, 4, 0, 5, 0,       // string constant, 4 bytes at literal 5
        4, 0, 0, 0, 13, 0, 0, 0, 1, 0, 0, 0, 0, 0,       // field 1, its name at literal 0
        'N', 'a', 'm', 'e', 0, 'A', 'n', 'n', 0};
    // The vector is longer than the size in its header: 1052 bytes are allocated and 61 are in
    // use.
    ASSERT_EQ(b.size(), 10u + 3 * 14 + 1000); // the buffer holds the whole literal area, zeroed
    EXPECT_EQ(TBytes(b.begin(), b.begin() + static_cast<long>(expected.size())), expected);
    for (size_t i = expected.size(); i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

// The field on the left decides how the constant's text is converted and stored, so the same kind
// of text gives different bytes against different columns.
TEST_F(FilterCompilerTest, ConstantsTakeTheTypeOfTheFieldTheyAreComparedWith) {
    TTable* t = People();
    const TDateTime born = EncodeDate(2000, 1, 15);
    struct Case {
        String Text;
        Word Type, Size;
        TBytes Value;
    };
    auto le32 = [](Cardinal V) { return TBytes{Byte(V), Byte(V >> 8), Byte(V >> 16), Byte(V >> 24)}; };
    auto dbl = [](Double V) {
        TBytes b(8);
        std::memcpy(b.data(), &V, 8);
        return b;
    };
    // DateDelta moves a TDateTime day count to one that starts in year 1: 36540 for 15 January
    // 2000 becomes 730134. Timestamps are that day times 86400000 milliseconds plus the time, and
    // 10:30 adds 37800000.
    const Integer day = static_cast<Integer>(born) + DateDelta;
    // A value too large for a SMALLINT keeps its low 16 bits: 70000 is 0x11170 and is stored as
    // 0x1170. Blanks after an unquoted constant are dropped, and a string's size counts its
    // closing zero, hence 6 for smith.
    const std::vector<Case> cases = {
        {u"Age = 30", fldINT32, 4, le32(30)},
        {u"Age = -5", fldINT32, 4, le32(Cardinal(-5))},
        {u"Small = 70000", fldINT16, 2, {Byte(70000 & 0xFF), Byte((70000 >> 8) & 0xFF)}},
        {u"Score = " + Dec(u"2", u"5"), fldFLOAT, 8, dbl(2.5)},
        {u"Active = True", fldBOOL, 2, {0xFF, 0xFF}},
        {u"Active = yes", fldBOOL, 2, {0, 0}},
        {u"Born = \"" + DateToStr(born) + u"\"", fldDATE, 4, le32(static_cast<Cardinal>(day))},
        {u"Name = smith  ", fldZSTRING, 6, {'s', 'm', 'i', 't', 'h', 0}},
        {u"Last Name = \"Young\"", fldZSTRING, 6, {'Y', 'o', 'u', 'n', 'g', 0}},
        // A date-time constant with a blank is read with its time part.
        {u"Stamp = \"" + DateTimeToStr(born + EncodeTime(10, 30, 0, 0)) + u"\"", fldTIMESTAMP, 8,
         dbl(day * 86400000.0 + 37800000.0)},
        {u"Stamp = \"" + DateToStr(born) + u"\"", fldTIMESTAMP, 8, dbl(day * 86400000.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        TBytes b;
        ASSERT_TRUE(kxCompileFilter(c.Text, t, b));
        // The constant is the node at 14 (written second); its value follows
        // the field's name in the literal area.
        const size_t node = 10 + 14;
        EXPECT_EQ(W32(b, node), Cardinal(nodeCONST));
        EXPECT_EQ(W16(b, node + 8), c.Type);
        EXPECT_EQ(W16(b, node + 10), c.Size);
        // The word at 8 in the header is where the literals start, and the word at 12 in the node
        // is the offset from there.
        const size_t at = W16(b, 8) + W16(b, node + 12);
        EXPECT_EQ(TBytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + c.Size)), c.Value);
    }
    // BCD constants: precision 32 with the field's decimals.
    TBytes b;
    ASSERT_TRUE(kxCompileFilter(u"Price = " + Dec(u"10", u"25"), t, b));
    EXPECT_EQ(W16(b, 24 + 8), fldBCD);
    EXPECT_EQ(W16(b, 24 + 10), 34);
    FMTBcd bcd;
    // The BCD follows the field name at whatever offset that leaves, so it is copied out instead
    // of being read through a cast pointer.
    std::memcpy(&bcd, b.data() + W16(b, 8) + W16(b, 24 + 12), 34);
    EXPECT_EQ(bcd.iPrecision, 32);
    // The sign shares this byte with the number of decimals; for a positive value it reads as the
    // 2 decimals of BCD(2).
    EXPECT_EQ(bcd.iSignSpecialPlaces, 2);
    Double back = 0;
    EXPECT_EQ(DbiBcdToFloat(bcd, back), DBIERR_NONE);
    EXPECT_DOUBLE_EQ(back, 10.25);
}

TEST_F(FilterCompilerTest, AndOverAParenthesisedOrPutsTheOrOnTheRight) {
    TTable* t = People();
    TBytes b;
    ASSERT_TRUE(kxCompileFilter(u"Name = \"Ann\" AND (Age > 30 OR Age < 26)", t, b));
    EXPECT_EQ(W16(b, 4), 11); // three comparisons of two leaves each, an OR and an AND
    EXPECT_EQ(W32(b, 10 + 4), Cardinal(canAND));
    // A binary node holds its left operand at 8 and its right one at 10. The offset is relative to
    // the node area, so the header's 10 bytes are added again below.
    const Word right = W16(b, 10 + 10);
    EXPECT_EQ(W32(b, 10 + right), Cardinal(nodeBINARY));
    EXPECT_EQ(W32(b, 10 + right + 4), Cardinal(canOR));
    // Field nodes are numbered in the order they are written.
    std::vector<Word> numbers;
    // Slots are scanned from the root. Right operands take the lower slots, so Age < 26 comes
    // first with number 3 and Name, first in the text, comes last with number 1.
    for (size_t i = 0; i < 11; ++i)
        if (W32(b, 10 + i * 14) == Cardinal(nodeFIELD)) numbers.push_back(W16(b, 10 + i * 14 + 8));
    EXPECT_EQ(numbers, (std::vector<Word>{3, 2, 1})); // slots run from the root, fields from the first written
}

TEST_F(FilterCompilerTest, InstalledFiltersKeepTheRowsSqliteKeeps) {
    TTable* t = People();
    const TDateTime born = EncodeDate(2000, 1, 15);
    // Each pair is a filter text and the same condition in SQL. In the sums, Eve smith is the
    // edge: 30 + 20 is 50 and her age is not above it, so she is dropped. In the products it is
    // Bob, whose 40 is not below 2 * 20. Cid's NULLs must fail these comparisons as they do in
    // SQL.
    const std::vector<std::pair<String, String>> cases = {
        {u"Name = \"Ann\"", u"Name = 'Ann'"},
        {u"Name = smith", u"Name = 'smith'"},
        {u"Name <> \"Bob\"", u"Name <> 'Bob'"},
        {u"Name >= \"Cid\"", u"Name >= 'Cid'"},
        {u"Age > 30", u"Age > 30"},
        {u"Age >= 30 AND Age <= 40", u"Age >= 30 AND Age <= 40"},
        {u"Age > 30 AND (Name = \"smith\" OR Name = \"Bob\")", u"Age > 30 AND (Name = 'smith' OR Name = 'Bob')"},
        {u"(Age < 30) OR (Age > 45)", u"Age < 30 OR Age > 45"},
        {u"Score < " + Dec(u"2", u"5"), u"Score < 2.5"},
        {u"Active = True", u"Active = 1"},
        {u"Active = f", u"Active = 0"},
        {u"Born < \"" + DateToStr(born) + u"\"", u"Born < '2000-01-15'"},
        {u"Born = \"" + DateToStr(born) + u"\"", u"Born = '2000-01-15'"},
        {u"Last Name = Young", u"\"Last Name\" = 'Young'"},
        {u"Small <> 2", u"Small <> 2"},
        {u"Price > " + Dec(u"10", u"25"), u"Price > 10.25"},
        {u"Age > (Small)+(20)", u"Age > Small + 20"},
        {u"Age < (Small)*(20)", u"Age < Small * 20"},
        {u"name = \"Dee\" or AGE = 50", u"Name = 'Dee' OR Age = 50"},
        {u"Stamp >= \"" + DateTimeToStr(born + EncodeTime(10, 30, 0, 0)) + u"\"", u"Stamp >= '2000-01-15 10:30:00'"},
        {u"Stamp < \"" + DateToStr(born + 1) + u"\"", u"Stamp < '2000-01-16'"},
    };
    // One handle serves the whole loop: each call replaces the filter it names. A fresh handle
    // each time would leave the earlier filters in force as well.
    hDBIFilter f = nullptr;
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(StringToUtf8(text));
        ASSERT_TRUE(kxSetFilter(text, t, f, false));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Names(t), Where(where));
        // The record count must follow the filter too, not just the rows that are fetched.
        EXPECT_EQ(t->GetRecordCount(), static_cast<Integer>(Where(where).size()));
    }
    // An empty text removes the installed filter, clears the handle and counts as success.
    ASSERT_TRUE(kxSetFilter(u"", t, f, false));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Names(t).size(), 6u);
}

TEST_F(FilterCompilerTest, RefusedTextsInstallNothing) {
    TTable* t = People();
    // The limit for an operand is 64 characters, so one string sits on it and the other is one
    // past it.
    const String fits(64, u'x'), tooLong(65, u'x');
    // Sixteen comparisons are built. The constants take 61 bytes each, 976 in all, and the field
    // name adds 5 per comparison, which makes 1056 and passes the 1000 bytes of the literal area.
    String manyLiterals = u"Name = \"" + String(60, u'a') + u"\"";
    for (int i = 0; i < 15; ++i) manyLiterals += u" OR Name = \"" + String(60, u'a') + u"\"";
    const std::vector<String> refused = {
        u"Name = smith AND Age > 30", // the unquoted constant runs on to the '>': text is left over
        u"Name => 1",                 // no such operator: the field alone, then text left over
        u"Score < 2.5.1",
        u"Name = ",
        u"Name = \"open",
        u"= 1",
        u"(Age > 30",
        u"Age > 30)",
        u"Name = " + tooLong,        // longer than an operand may be
        tooLong + u" = 1",
        manyLiterals,                // literals beyond the literal area
    };
    // Compiling and installing are both tried, since a refusal has to leave the buffer empty, the
    // handle nil and all six rows visible.
    for (const String& text : refused) {
        SCOPED_TRACE(StringToUtf8(text));
        TBytes b;
        EXPECT_FALSE(kxCompileFilter(text, t, b));
        EXPECT_TRUE(b.empty());
        hDBIFilter f = nullptr;
        EXPECT_FALSE(kxSetFilter(text, t, f, false));
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(Names(t).size(), 6u);
    }
    // Malformed text is reported by the return value alone, without a dialog, unlike an unknown
    // field name.
    EXPECT_EQ(ScriptedDialogs().Asked().size(), 0u);
    TBytes b;
    EXPECT_TRUE(kxCompileFilter(u"Name = " + fits, t, b));
    // The same OR form compiles with few literals, so the long text above was refused for its
    // amount and not its shape.
    EXPECT_TRUE(kxCompileFilter(u"Name = \"a\" OR Name = \"" + String(60, u'a') + u"\"", t, b));
}

TEST_F(FilterCompilerTest, DecimalsAreReadWithTheLocalesSeparator) {
    TTable* t = People();
    // The separator is read from this global setting when a filter is compiled, so changing it
    // here affects the calls that follow.
    FormatSettings.DecimalSeparator = u',';
    hDBIFilter f = nullptr;
    // With a comma as separator the full stop ends the number: the rest is
    // text after the expression, refused.
    EXPECT_FALSE(kxSetFilter(u"Score < 2.5", t, f, false));
    ASSERT_TRUE(kxSetFilter(u"Score < 2,5", t, f, false));
    EXPECT_EQ(Names(t), Where(u"Score < 2.5"));
    FormatSettings.DecimalSeparator = u'.';
}

TEST_F(FilterCompilerTest, AnUnknownFieldOnTheLeftWarnsAndInstallsNothing) {
    TTable* t = People();
    hDBIFilter f = nullptr;
    // A working filter goes in first, so that the failed call has something it could damage.
    ASSERT_TRUE(kxSetFilter(u"Age > 30", t, f, false));
    hDBIFilter before = f;
    EXPECT_FALSE(kxSetFilter(u"Nope = 1", t, f, false));
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Nope\rField not found in Table. ");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtWarning);
    // The filter installed before stays, and its handle with it.
    EXPECT_EQ(f, before);
    EXPECT_EQ(Names(t), Where(u"Age > 30"));
}

// A constant that cannot be converted raises an exception instead of returning false. The text abc
// would do for a string field; it fails because Age is an integer. The error leaves before
// anything is installed.
TEST_F(FilterCompilerTest, AConstantOfTheWrongFormRaisesTheConversionError) {
    TTable* t = People();
    hDBIFilter f = nullptr;
    EXPECT_THROW(kxSetFilter(u"Age = abc", t, f, false), EConvertError);
    EXPECT_THROW(kxSetFilter(u"Born = \"not a date\"", t, f, false), EConvertError);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Names(t).size(), 6u);
}

TEST_F(FilterCompilerTest, AnInactiveTableOnlyClearsTheHandle) {
    auto* t = new TTable(owner.get());
    t->SetDatabaseName(file);
    t->SetTableName(u"People");
    // The handle starts as a made-up non-nil value, so the nil below proves that it was cleared.
    hDBIFilter f = reinterpret_cast<hDBIFilter>(1);
    EXPECT_TRUE(kxSetFilter(u"Age > 30", t, f, false));
    EXPECT_EQ(f, nullptr);
    // The last argument skips the test for an active table. The call then gets as far as needing a
    // cursor and fails.
    EXPECT_FALSE(kxSetFilter(u"Age > 30", t, f, true)); // forced, but there is no cursor
}

// A table that installs its filter while its cursor is prepared, as the
// pack's table applies its filter lines at open time.
class TFilteredAtOpen : public TTable {
public:
    using TTable::TTable;
    // Text is read when the cursor is prepared, so it must be set before Open; changing it on an
    // open table has no effect until the next one.
    String Text;
    hDBIFilter Filter = nullptr;
    Boolean Installed = false;

protected:
    // The base call comes first because it creates the cursor that the filter is attached to. The
    // table does not count as active yet, so the filter has to be forced.
    void PrepareCursor() override {
        TTable::PrepareCursor();
        Installed = kxSetFilter(Text, this, Filter, true);
    }
};

TEST_F(FilterCompilerTest, AForcedFilterIsInstalledWhileTheCursorOpens) {
    auto* t = new TFilteredAtOpen(owner.get());
    t->SetDatabaseName(file);
    t->SetTableName(u"People");
    t->Text = u"Age < 36";
    t->Open();
    EXPECT_TRUE(t->Installed);
    EXPECT_NE(t->Filter, nullptr);
    EXPECT_EQ(Names(t), Where(u"Age < 36"));
    // The filter goes with the cursor; the next open installs it again.
    t->Close();
    t->Text = u"Age > 36";
    t->Open();
    EXPECT_EQ(Names(t), Where(u"Age > 36"));
}

TEST_F(FilterCompilerTest, AddedFiltersCombineAndRemovingOneKeepsTheOther) {
    TTable* t = People();
    hDBIFilter first = nullptr, second = nullptr;
    ASSERT_TRUE(kxSetFilter(u"Age > 26", t, first, false));
    // Starting from the last record makes the move to the first one visible after the filter is
    // added.
    t->Last();
    // Adding leaves the first filter in place and returns a separate handle, so either can be
    // removed alone. A record must pass both.
    ASSERT_TRUE(kxAddFilter(u"Active = True", t, second));
    EXPECT_NE(second, first);
    EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), u"Ann"); // moved to the first record
    EXPECT_EQ(Names(t), Where(u"Age > 26 AND Active = 1"));
    kxRemoveFilter(t, first);
    EXPECT_EQ(first, nullptr);
    // Removing a filter does not reload the rows, so the table is refreshed before they are read.
    t->Refresh();
    EXPECT_EQ(Names(t), Where(u"Active = 1"));
    kxRemoveFilter(t, second);
    kxRemoveFilter(t, second); // nothing when the handle is nil
    t->Refresh();
    EXPECT_EQ(Names(t).size(), 6u);
    hDBIFilter bad = nullptr;
    EXPECT_FALSE(kxAddFilter(u"Name = smith AND Age > 30", t, bad));
    EXPECT_EQ(bad, nullptr);
}

// ---- record callbacks

struct TCallbackLog {
    std::vector<String> Seen;
    NativeInt ClientData = 0;
};
// The callback is a plain function and cannot capture a test's local log, so it reaches it through
// this pointer. It must be set before the callback is installed.
TCallbackLog* Log = nullptr;

// Returns 1 to keep the record and 0 to drop it. ClientData carries the dataset's address, and the
// values are read from RecBuf by field number, since the record being judged is not yet the
// dataset's current one.
Word KeepOldEnough(NativeInt ClientData, TRecordBuffer RecBuf, Integer /*RecNo*/) {
    Log->ClientData = ClientData;
    // The number was made from a TBDEDataSet pointer, so it must be cast back to that type and not
    // to TTable.
    auto* d = reinterpret_cast<TBDEDataSet*>(ClientData);
    Int64 age = 0;
    Boolean blank = true;
    String name;
    Boolean nameBlank = true;
    EXPECT_EQ(DbiGetField(d->GetHandle(), 1, RecBuf, &name, nameBlank), DBIERR_NONE);
    EXPECT_EQ(DbiGetField(d->GetHandle(), 2, RecBuf, &age, blank), DBIERR_NONE);
    Log->Seen.push_back(name);
    // A NULL age is rejected before the number is looked at, as SQL does: Cid is dropped, and
    // smith at exactly 35 stays.
    return !blank && age >= 35 ? 1 : 0;
}

TEST_F(FilterCompilerTest, ACallbackIsAskedForEveryFetchedRecordAndItsAnswerKept) {
    TTable* t = People();
    TCallbackLog log;
    Log = &log;
    hDBIFilter f = nullptr;
    ASSERT_TRUE(kxSetFilterFunction(KeepOldEnough, t, f));
    ASSERT_NE(f, nullptr);
    // The address is already logged, so installing the callback has itself caused records to be
    // judged.
    EXPECT_EQ(log.ClientData, reinterpret_cast<NativeInt>(static_cast<TBDEDataSet*>(t)));
    // Names logged during installation are thrown away, so what follows shows a full pass on its
    // own.
    log.Seen.clear();
    EXPECT_EQ(Names(t), Where(u"Age >= 35"));
    // Every record of the table was asked about on the way through.
    for (const char16_t* n : {u"Ann", u"Bob", u"smith", u"Cid", u"Dee", u"Eve smith"})
        EXPECT_NE(std::find(log.Seen.begin(), log.Seen.end(), String(n)), log.Seen.end()) << StringToUtf8(n);
    // An expression filter and a callback together: both must keep a record.
    hDBIFilter e = nullptr;
    // The expression gets its own handle, so it joins the callback instead of replacing it: Bob
    // passes on age but is not active and drops out.
    ASSERT_TRUE(kxSetFilter(u"Active = True", t, e, false));
    EXPECT_EQ(Names(t), Where(u"Age >= 35 AND Active = 1"));
    // A nil callback only removes the one installed.
    ASSERT_TRUE(kxSetFilterFunction(nullptr, t, f));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Names(t), Where(u"Active = 1"));
    // The log is a local of this test. The callback has been removed by now, so nothing reads the
    // pointer after it is cleared.
    Log = nullptr;
}

TEST_F(FilterCompilerTest, ACallbackNeedsACursor) {
    auto* t = new TTable(owner.get());
    t->SetDatabaseName(file);
    t->SetTableName(u"People");
    hDBIFilter f = nullptr;
    EXPECT_FALSE(kxSetFilterFunction(KeepOldEnough, t, f));
    EXPECT_EQ(f, nullptr);
    // With no callback to install and none to remove there is nothing to do, so the missing cursor
    // does not matter.
    EXPECT_TRUE(kxSetFilterFunction(nullptr, t, f));
}

// ---- the driver branch

struct TDriverLog {
    std::vector<NativeInt> Selected;
    std::string Query;
};
TDriverLog* Driver = nullptr;
// Selecting an area returns the one that was current. The caller needs that answer to put the old
// area back after its query.
Word DriverSelect(NativeInt Area) {
    Driver->Selected.push_back(Area);
    return 7; // the work area selected before
}
// The text arrives as an address in an integer and must end in a zero byte. It is copied because
// the buffer belongs to the caller.
Word DriverQuery(NativeInt Text) {
    Driver->Query = reinterpret_cast<const char*>(Text);
    return 0;
}

TEST_F(FilterCompilerTest, OtherTableTypesGoToALoadedDriverOrReportFalse) {
    TTable* t = People();
    t->Close();
    // This table type makes kxSetFilter pass the text to a driver module instead of compiling it
    // for the engine.
    t->SetTableType(static_cast<TTableType>(5));
    t->Open();
    hDBIFilter f = nullptr;
    EXPECT_FALSE(kxSetFilter(u"Age > 30", t, f, false)); // no driver module loaded
    DbiRegisterDriverModule(u"SDE3032", u"SX_SELECT", DriverSelect);
    EXPECT_FALSE(kxSetFilter(u"Age > 30", t, f, false)); // an entry point is missing
    DbiRegisterDriverModule(u"SDE3032", u"SX_QUERY", DriverQuery);
    TDriverLog log;
    // Both entry points write through this pointer, so it is set before the first call that can
    // reach them.
    Driver = &log;
    EXPECT_TRUE(kxSetFilter(u"Age > 30", t, f, false));
    EXPECT_EQ(log.Query, "Age > 30");
    ASSERT_EQ(log.Selected.size(), 2u);
    // The table's handle is selected as the work area for the query, and then the earlier area, 7,
    // is selected again.
    EXPECT_EQ(log.Selected[0], reinterpret_cast<NativeInt>(t->GetHandle()));
    EXPECT_EQ(log.Selected[1], 7);
    EXPECT_EQ(f, nullptr);                           // the engine's filters were never called
    EXPECT_FALSE(kxSetFilter(String(257, u'a'), t, f, false)); // longer than the driver's buffer
    EXPECT_TRUE(kxSetFilter(u"", t, f, false));
    Driver = nullptr;
}

// ---- the engine's side of expressions

TEST_F(FilterCompilerTest, TheEngineRefusesBuffersThatAreNotWellFormed) {
    TTable* t = People();
    TBytes good;
    ASSERT_TRUE(kxCompileFilter(u"Age > 30", t, good));
    struct Case {
        const char* What;
        size_t At;
        Byte Value;
        DBIResult Code;
    };
    // Each case changes one byte of a valid buffer for Age > 30. The root is at 10, the constant
    // at 24, the field at 38 and the literals at 52. Operand 0 would make the root its own child,
    // 15 is not a multiple of the 14-byte node, and 8 is not the size of a 4-byte integer. The
    // last case turns Age into Xge: the buffer is still well formed, so the code differs.
    const std::vector<Case> cases = {
        {"version", 0, 2, DBIERR_INVALIDFILTER},
        {"node count", 4, 0, DBIERR_INVALIDFILTER},
        {"operand before its parent", 10 + 8, 0, DBIERR_INVALIDFILTER},
        {"operand off a slot", 10 + 10, 15, DBIERR_INVALIDFILTER},
        {"operator", 10 + 4, 99, DBIERR_INVALIDFILTER},
        {"constant type", 24 + 8, 99, DBIERR_INVALIDFILTER},
        {"constant size", 24 + 10, 8, DBIERR_INVALIDFILTER},
        {"name past the literals", 38 + 10, 200, DBIERR_INVALIDFILTER},
        {"field name", 10 + 42, 'X', DBIERR_NOSUCHFIELD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Every case starts from a fresh copy, so one change never carries over into the next.
        TBytes b = good;
        b[c.At] = c.Value;
        hDBIFilter f = nullptr;
        EXPECT_EQ(DbiAddFilter(t->GetHandle(), 0, 1, false, b.data(), nullptr, f), c.Code);
        EXPECT_EQ(f, nullptr);
    }
    hDBIFilter f = nullptr;
    EXPECT_EQ(DbiAddFilter(nullptr, 0, 1, false, good.data(), nullptr, f), DBIERR_INVALIDHNDL);
    EXPECT_EQ(DbiAddFilter(t->GetHandle(), 0, 1, false, nullptr, nullptr, f), DBIERR_INVALIDPARAM);
    // The address of a local serves as a handle the engine never issued.
    EXPECT_EQ(DbiActivateFilter(t->GetHandle(), reinterpret_cast<hDBIFilter>(&f)), DBIERR_INVALIDHNDL);
}

TEST_F(FilterCompilerTest, BcdRoundTripsAndRefusesWhatDoesNotFit) {
    for (Double v : {0.0, 1.0, -1.5, 10.25, 123456.789, -0.01}) {
        FMTBcd b;
        ASSERT_EQ(DbiBcdFromFloat(v, 32, 3, b), DBIERR_NONE);
        // The start value is 1, so the case of 0.0 passes only if the conversion really writes its
        // result.
        Double back = 1;
        ASSERT_EQ(DbiBcdToFloat(b, back), DBIERR_NONE);
        EXPECT_NEAR(back, v, 1e-9);
    }
    FMTBcd b;
    // 123456 needs six digits and a precision of 4 cannot hold them, so the value is refused
    // rather than cut. A precision of zero is refused even for 1.
    EXPECT_EQ(DbiBcdFromFloat(123456.0, 4, 0, b), DBIERR_INVALIDPARAM);
    EXPECT_EQ(DbiBcdFromFloat(1.0, 0, 0, b), DBIERR_INVALIDPARAM);
}

} // namespace
} // namespace velmora
